#pragma once
// What the recording backend keeps: every play with its clip, source object, times and how it
// ended, and (when asked) the mixed output itself. Tests and headless runs read it; main thread.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

class AudioClip;

enum class AudioStopReason {
    None,        // still playing
    Finished,    // reached the end of a clip that does not loop
    Stopped,     // Stop(), a restart by Play(), or the source was switched off
    Stolen,      // a more important voice needed the place
    Refused,     // every voice was busy with sounds at least as important
    SourceGone,  // the source's object or component was destroyed
};

const char* AudioStopReasonName(AudioStopReason reason);

struct AudioPlay {
    std::shared_ptr<const AudioClip> clip;
    std::string clipName;
    std::string sourceName;  // name of the source's scene object
    bool oneShot = false;
    bool loop = false;
    float volume = 1.0f;  // source volume × one-shot scale, when it started
    float pitch = 1.0f;
    int priority = 128;
    double startTime = 0.0;  // engine game time
    double startRealTime = 0.0;
    AudioStopReason stopReason = AudioStopReason::None;
    double stopTime = -1.0;  // game and real time of the frame in which it ended
    double stopRealTime = -1.0;

    bool stopped() const { return stopReason != AudioStopReason::None; }
};

class AudioRecording {
  public:
    const std::vector<AudioPlay>& plays() const { return plays_; }
    // Plays of the clip with this name (asset path), or on the object with this name.
    std::vector<const AudioPlay*> PlaysOf(std::string_view clipName) const;
    std::vector<const AudioPlay*> PlaysOn(std::string_view objectName) const;
    int playingCount() const;

    // The mixed output as interleaved stereo at the mix rate, from the moment capture was turned
    // on (AudioSettings::captureOutput); empty otherwise.
    const std::vector<float>& output() const { return output_; }
    size_t outputFrames() const { return output_.size() / 2; }
    // Largest absolute sample in [firstFrame, firstFrame + frameCount) of the captured output.
    float Peak(size_t firstFrame, size_t frameCount) const;
    // Average of both channels over the range (for DC test signals).
    float Mean(size_t firstFrame, size_t frameCount) const;
    // Frames rendered since the system started, captured or not.
    size_t renderedFrames() const { return renderedFrames_; }

    void Clear();

  private:
    friend class AudioSystem;
    std::vector<AudioPlay> plays_;
    std::vector<float> output_;
    size_t renderedFrames_ = 0;
};

}  // namespace sl
