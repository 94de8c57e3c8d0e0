#pragma once
// Where mixed sound goes. The synchronous backend mixes on the main thread once per frame (the
// recording backend, and the silence that stands in for a device that could not be opened); the
// device backend mixes on SDL's audio thread and meets the main thread only in two short queues.
#include <memory>
#include <string>
#include <vector>

#include <engine/audio/internal/Mixer.h>

namespace sl::audio_detail {

class Backend {
  public:
    virtual ~Backend() = default;
    // Hands over the commands (the vector is emptied) and collects the voice ends reported since
    // the last call. `realTime` is the engine's real time at this frame.
    virtual void Exchange(std::vector<MixCommand>& commands, double realTime,
                          std::vector<MixEvent>& events) = 0;
};

class SyncBackend final : public Backend {
  public:
    SyncBackend(int maxVoices, int declickFrames, int sampleRate);
    void Exchange(std::vector<MixCommand>& commands, double realTime,
                  std::vector<MixEvent>& events) override;
    // Mixed output is appended here while set, up to `maxFrames` frames.
    void SetCapture(std::vector<float>* out, size_t maxFrames) {
        capture_ = out;
        maxCaptureFrames_ = maxFrames;
    }
    size_t renderedFrames() const { return rendered_; }

  private:
    Mixer mixer_;
    int sampleRate_;
    size_t rendered_ = 0;
    std::vector<float> block_;
    std::vector<float>* capture_ = nullptr;
    size_t maxCaptureFrames_ = 0;
};

class DeviceBackend final : public Backend {
  public:
    // Null, with `error` set, when SDL has no usable output device.
    static std::unique_ptr<DeviceBackend> Open(int maxVoices, int declickFrames, int sampleRate,
                                               int bufferFrames, std::string& error);
    ~DeviceBackend() override;
    void Exchange(std::vector<MixCommand>& commands, double realTime,
                  std::vector<MixEvent>& events) override;

    struct Shared;

  private:
    explicit DeviceBackend(std::unique_ptr<Shared> shared);
    std::unique_ptr<Shared> shared_;
};

}  // namespace sl::audio_detail
