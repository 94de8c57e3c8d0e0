/*
 * Mixes a fixed pool of voices into stereo float blocks and reports how each one ended. Commands
 * enter through Apply, which starts, stops or changes voices; Render or Advance then moves them
 * through their clips and gain ramps. Whichever way a voice finishes, End queues an event and
 * frees the slot, while a newcomer that gets no voice has an event queued by Start alone. A stop
 * is normally a short ramp to zero, so a stopping voice keeps its slot without counting as
 * sounding.
 */
#include <engine/audio/internal/Mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sl::audio_detail {

Mixer::Mixer(int maxVoices, int declickFrames)
    : maxVoices_(std::max(1, maxVoices)), declick_(std::max(0, declickFrames)) {
    // Spare slots let stopped voices fade out while new ones start in the freed places.
    voices_.resize(static_cast<size_t>(maxVoices_) * 2);
    events_.reserve(voices_.size() * 2);
}

int Mixer::soundingVoices() const {
    int n = 0;
    for (const Voice& v : voices_) n += (v.id != 0 && !v.stopping) ? 1 : 0;
    return n;
}

Mixer::Voice* Mixer::Find(uint32_t id) {
    for (Voice& v : voices_) {
        if (v.id == id)
            return &v;
    }
    return nullptr;
}

// The event is queued before the reset, since the reset clears the id and so frees the slot. The
// reason comes by value, so callers may pass v.endReason. After this call v is a blank voice, and
// loops working on it must leave.
void Mixer::End(Voice& v, VoiceEnd reason) {
    events_.push_back({v.id, reason});
    v = Voice{};
}

// Ramps from the current gain, even in the middle of another ramp: from 1.0 to 0 over 64 frames
// the step is -1/64. The target is not stored; the end of the ramp works it out from stopping,
// sourceVolume and scale, so callers set those first.
void Mixer::SetTarget(Voice& v, float target) {
    if (declick_ == 0) {
        v.gain = target;
        v.rampLeft = 0;
        return;
    }
    v.rampLeft = declick_;
    v.gainStep = (target - v.gain) / static_cast<float>(declick_);
}

// The first stop wins: a later one neither restarts the fade nor replaces the reason.
void Mixer::BeginStop(Voice& v, VoiceEnd reason) {
    if (v.stopping)
        return;
    // A paused voice makes no sound, so it can go at once.
    if (declick_ == 0 || v.paused || masterPaused_) {
        End(v, reason);
        return;
    }
    v.stopping = true;
    v.endReason = reason;
    SetTarget(v, 0.0f);
}

void Mixer::Start(const MixCommand& c) {
    // A clip without samples is one whose samples nobody hears (a backend that only keeps
    // time): it plays its length in silence.
    if (c.clip.frames == 0) {
        events_.push_back({c.voice, VoiceEnd::Finished});
        return;
    }
    if (soundingVoices() >= maxVoices_) {
        // The least important sounding voice goes, the oldest of equals; a newcomer that is not
        // more important than it is refused instead, so equals never cut each other.
        Voice* victim = nullptr;
        // A larger priority number means less important, and a lower id counts as older. With 128,
        // 200 and 200 sounding, a newcomer at 128 takes the place of the 200 with the lower id,
        // while a newcomer at 200 is refused.
        for (Voice& v : voices_) {
            if (v.id == 0 || v.stopping)
                continue;
            if (!victim || v.priority > victim->priority ||
                (v.priority == victim->priority && v.id < victim->id)) {
                victim = &v;
            }
        }
        if (!victim || victim->priority <= c.priority) {
            events_.push_back({c.voice, VoiceEnd::Refused});
            return;
        }
        BeginStop(*victim, VoiceEnd::Stolen);
    }
    Voice* slot = nullptr;
    for (Voice& v : voices_) {
        if (v.id == 0) {
            slot = &v;
            break;
        }
    }
    if (!slot) {
        // Every spare slot is fading: cut the fade that has the least left.
        for (Voice& v : voices_) {
            if (v.stopping && (!slot || v.rampLeft < slot->rampLeft))
                slot = &v;
        }
        // At most maxVoices_ - 1 voices sound at this point, so when all 2 * maxVoices_ slots are
        // taken some must be fading, and slot is set.
        End(*slot, slot->endReason);
    }
    Voice& v = *slot;
    v.id = c.voice;
    v.source = c.source;
    v.clip = c.clip;
    v.position = 0.0;
    v.pitch = c.pitch;
    v.sourceVolume = c.volume;
    v.scale = c.scale;
    // A new voice opens at its full level, with no ramp up.
    v.gain = c.volume * c.scale;
    v.rampLeft = 0;
    v.priority = c.priority;
    v.loop = c.loop;
    v.paused = c.paused;
    v.stopping = false;
}

void Mixer::Apply(const MixCommand& c) {
    switch (c.kind) {
        case MixCommand::Kind::Play:
            Start(c);
            break;
        case MixCommand::Kind::StopVoice:
            if (Voice* v = Find(c.voice))
                BeginStop(*v, c.reason);
            break;
        case MixCommand::Kind::StopSource:
            for (Voice& v : voices_) {
                if (v.id != 0 && v.source == c.source)
                    BeginStop(v, c.reason);
            }
            break;
        case MixCommand::Kind::SetSource:
            for (Voice& v : voices_) {
                // A stopping voice is left alone, because a new target would replace its ramp to
                // zero.
                if (v.id == 0 || v.source != c.source || v.stopping)
                    continue;
                v.pitch = c.pitch;
                v.priority = c.priority;
                // Only a changed volume starts a ramp; repeating the same one would keep
                // restarting it and push its end away.
                if (v.sourceVolume != c.volume) {
                    v.sourceVolume = c.volume;
                    SetTarget(v, v.sourceVolume * v.scale);
                }
            }
            break;
        case MixCommand::Kind::PauseSource:
            for (Voice& v : voices_) {
                if (v.id != 0 && v.source == c.source)
                    v.paused = c.paused;
            }
            break;
        case MixCommand::Kind::SetVoiceLoop:
            if (Voice* v = Find(c.voice))
                v->loop = c.loop;
            break;
        case MixCommand::Kind::SetMaster:
            masterPaused_ = c.paused;
            if (c.volume != masterTarget_) {
                masterTarget_ = c.volume;
                if (declick_ == 0) {
                    masterGain_ = masterTarget_;
                    masterRampLeft_ = 0;
                } else {
                    masterRampLeft_ = declick_;
                    masterStep_ = (masterTarget_ - masterGain_) / static_cast<float>(declick_);
                }
            }
            // Render and Advance do nothing to voices under a master pause, so a fade caught by it
            // would hold back its end event until the mixer resumed.
            if (masterPaused_) {
                for (Voice& v : voices_) {
                    if (v.id != 0 && v.stopping)
                        End(v, v.endReason);
                }
            }
            break;
    }
}

void Mixer::MixVoice(Voice& v, float* out, size_t frames) {
    const float* data = v.clip.data;
    if (!data) {
        AdvanceVoice(v, frames);
        return;
    }
    const size_t length = v.clip.frames;
    const bool stereo = v.clip.channels == 2;
    const double step = v.pitch;
    for (size_t i = 0; i < frames; ++i) {
        // The gain moves before the sample is made, so a 64-frame fade gives 63 frames of sound
        // and ends the voice on the 64th.
        if (v.rampLeft > 0) {
            v.gain += v.gainStep;
            if (--v.rampLeft == 0) {
                v.gain = v.stopping ? 0.0f : v.sourceVolume * v.scale;
                if (v.stopping) {
                    End(v, v.endReason);
                    return;
                }
            }
        }
        size_t index = static_cast<size_t>(v.position);
        float frac = static_cast<float>(v.position - static_cast<double>(index));
        // Samples are interpolated linearly: position 10.25 takes three quarters of frame 10 and a
        // quarter of frame 11. Past the last frame, a loop blends towards frame 0 and anything
        // else holds the last frame.
        size_t next = index + 1;
        if (next >= length)
            next = v.loop ? 0 : index;
        float left, right;
        if (stereo) {
            left = data[index * 2] + (data[next * 2] - data[index * 2]) * frac;
            right = data[index * 2 + 1] + (data[next * 2 + 1] - data[index * 2 + 1]) * frac;
        } else {
            left = right = data[index] + (data[next] - data[index]) * frac;
        }
        out[i * 2] += left * v.gain;
        out[i * 2 + 1] += right * v.gain;

        v.position += step;
        if (v.position >= static_cast<double>(length)) {
            if (!v.loop) {
                // A clip that runs out during its fade still reports the reason for the stop, not
                // Finished.
                End(v, v.stopping ? v.endReason : VoiceEnd::Finished);
                return;
            }
            // The overshoot is kept so that a loop stays in time: in a clip of 100 frames, 99.5
            // plus a step of 1.5 becomes 1.0.
            v.position = std::fmod(v.position, static_cast<double>(length));
        }
    }
}

void Mixer::AdvanceVoice(Voice& v, size_t frames) {
    // MixVoice's frame loop, less the samples: the gain ramp is checked before the position
    // moves, so a fade that ends in frame i ends the voice before that frame's step.
    const auto length = static_cast<double>(v.clip.frames);
    const double step = v.pitch;
    // A ramp that ends in this block ends it in frame rampLeft - 1; a stopping voice goes there.
    const bool rampEnds = v.rampLeft > 0 && static_cast<size_t>(v.rampLeft) <= frames;
    // With 10 ramp frames left in a block of 64, a stopping voice moves 9 steps, then ends below.
    const size_t moves = rampEnds && v.stopping ? static_cast<size_t>(v.rampLeft) - 1 : frames;
    if (!v.loop) {
        // Far from the end (by more than the rounding of a block's sum), jump; near it, step as
        // the mixer does, so the end lands on the same frame.
        double reach = v.position + step * static_cast<double>(moves);
        if (reach + step < length - 1.0) {
            v.position = reach;
        } else {
            for (size_t i = 0; i < moves; ++i) {
                v.position += step;
                if (v.position >= length) {
                    End(v, v.stopping ? v.endReason : VoiceEnd::Finished);
                    return;
                }
            }
        }
    } else {
        v.position = std::fmod(v.position + step * static_cast<double>(moves), length);
    }
    if (v.rampLeft > 0) {
        if (rampEnds) {
            v.rampLeft = 0;
            v.gain = v.stopping ? 0.0f : v.sourceVolume * v.scale;
            if (v.stopping)
                End(v, v.endReason);
        } else {
            v.rampLeft -= static_cast<int>(frames);
            v.gain += v.gainStep * static_cast<float>(frames);
        }
    }
}

void Mixer::Advance(size_t frames) {
    if (masterPaused_)
        return;
    for (Voice& v : voices_) {
        if (v.id != 0 && !v.paused)
            AdvanceVoice(v, frames);
    }
    // The master ramp moves on here too, so a later Render carries on from the right gain.
    if (masterRampLeft_ > 0) {
        if (static_cast<size_t>(masterRampLeft_) <= frames) {
            masterRampLeft_ = 0;
            masterGain_ = masterTarget_;
        } else {
            masterRampLeft_ -= static_cast<int>(frames);
            masterGain_ += masterStep_ * static_cast<float>(frames);
        }
    }
}

void Mixer::Render(float* out, size_t frames) {
    // Clearing comes before the pause check, so a paused mixer gives silence and not whatever the
    // buffer held.
    std::memset(out, 0, frames * 2 * sizeof(float));
    if (masterPaused_)
        return;
    for (Voice& v : voices_) {
        if (v.id != 0 && !v.paused)
            MixVoice(v, out, frames);
    }
    for (size_t i = 0; i < frames; ++i) {
        if (masterRampLeft_ > 0) {
            masterGain_ += masterStep_;
            if (--masterRampLeft_ == 0)
                masterGain_ = masterTarget_;
        }
        for (int ch = 0; ch < 2; ++ch) {
            // Clamping comes after the master gain: two voices at 0.8 under a master of 0.5 give
            // 0.8, where clamping the sum first would give 0.5.
            float s = out[i * 2 + ch] * masterGain_;
            out[i * 2 + ch] = std::clamp(s, -1.0f, 1.0f);
        }
    }
}

}  // namespace sl::audio_detail
