/*
 * Answers questions about what was played and mixed by scanning plays_ and output_ from start to
 * end. AudioSystem, a friend, appends the plays, fills in how they ended and gives its backend a
 * pointer to output_ for capture.
 */
#include <engine/audio/AudioRecording.h>

#include <algorithm>
#include <cmath>

namespace sl {

const char* AudioStopReasonName(AudioStopReason reason) {
    switch (reason) {
        case AudioStopReason::None:
            return "playing";
        case AudioStopReason::Finished:
            return "finished";
        case AudioStopReason::Stopped:
            return "stopped";
        case AudioStopReason::Stolen:
            return "stolen";
        case AudioStopReason::Refused:
            return "refused";
        case AudioStopReason::SourceGone:
            return "source gone";
    }
    // Reached only by a value outside the enum, as each enumerator returns above.
    return "?";
}

// The pointers lead into plays_, so they hold only until another play is recorded or Clear runs.
std::vector<const AudioPlay*> AudioRecording::PlaysOf(std::string_view clipName) const {
    std::vector<const AudioPlay*> out;
    for (const AudioPlay& p : plays_) {
        if (p.clipName == clipName)
            out.push_back(&p);
    }
    return out;
}

std::vector<const AudioPlay*> AudioRecording::PlaysOn(std::string_view objectName) const {
    std::vector<const AudioPlay*> out;
    for (const AudioPlay& p : plays_) {
        if (p.sourceName == objectName)
            out.push_back(&p);
    }
    return out;
}

int AudioRecording::playingCount() const {
    return static_cast<int>(
        std::count_if(plays_.begin(), plays_.end(), [](auto& p) { return !p.stopped(); }));
}

float AudioRecording::Peak(size_t firstFrame, size_t frameCount) const {
    float peak = 0.0f;
    size_t end = std::min(outputFrames(), firstFrame + frameCount);
    // Frame i lies at output_[2i] and output_[2i + 1]: firstFrame 10 with frameCount 5 reads
    // samples 20 to 29. A range past the end reads nothing and gives 0.
    for (size_t i = firstFrame * 2; i < end * 2; ++i) peak = std::max(peak, std::fabs(output_[i]));
    return peak;
}

float AudioRecording::Mean(size_t firstFrame, size_t frameCount) const {
    size_t end = std::min(outputFrames(), firstFrame + frameCount);
    // An empty range would divide by zero below.
    if (end <= firstFrame)
        return 0.0f;
    double sum = 0.0;
    for (size_t i = firstFrame * 2; i < end * 2; ++i) sum += output_[i];
    return static_cast<float>(sum / static_cast<double>((end - firstFrame) * 2));
}

void AudioRecording::Clear() {
    plays_.clear();
    output_.clear();
}

}  // namespace sl
