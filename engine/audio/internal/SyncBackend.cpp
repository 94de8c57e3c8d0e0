#include <engine/audio/internal/Backend.h>

#include <algorithm>
#include <cmath>

namespace sl::audio_detail {

SyncBackend::SyncBackend(int maxVoices, int declickFrames, int sampleRate)
    : mixer_(maxVoices, declickFrames), sampleRate_(sampleRate) {}

void SyncBackend::Exchange(std::vector<MixCommand>& commands, double realTime,
                           std::vector<MixEvent>& events) {
    for (const MixCommand& c : commands) mixer_.Apply(c);
    commands.clear();
    // Rounding the running total (not each frame's share) keeps 1/60 s frames at exactly 800
    // frames each and never lets the audio clock drift from the engine's real time.
    auto due = static_cast<size_t>(std::max(0.0, std::round(realTime * sampleRate_)));
    size_t frames = due > rendered_ ? due - rendered_ : 0;
    size_t room = capture_ && capture_->size() / 2 < maxCaptureFrames_
                      ? maxCaptureFrames_ - capture_->size() / 2
                      : 0;
    if (frames > 0 && room == 0) {
        // Nobody hears this output (no capture, or a full one): the voices move on and end
        // exactly as in a mix, without a sample being made.
        mixer_.Advance(frames);
    } else if (frames > 0) {
        block_.resize(frames * 2);
        mixer_.Render(block_.data(), frames);
        size_t take = std::min(frames, room);
        capture_->insert(capture_->end(), block_.begin(),
                         block_.begin() + static_cast<long>(take * 2));
    }
    rendered_ += frames;
    auto& ended = mixer_.events();
    events.insert(events.end(), ended.begin(), ended.end());
    ended.clear();
}

}  // namespace sl::audio_detail
