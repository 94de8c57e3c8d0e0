/*
 * Turns the calls of sources into a queue of MixCommands and hands it to a mixing backend, which
 * answers with the voices that have ended. voices_ holds a slot for each voice from StartVoice to
 * EndVoice; sources_ remembers the settings last sent for sources that have played, so SyncSources
 * queues only differences. OnRender adds master and source changes and exchanges once a frame;
 * with a device, OnFrameBegin exchanges as well. sync_ is null exactly when a device is open, and
 * several branches turn on that.
 */
#include <engine/audio/AudioSystem.h>

#include <algorithm>
#include <atomic>
#include <cassert>

#include <engine/audio/AudioListener.h>
#include <engine/audio/AudioSource.h>
#include <engine/audio/internal/Backend.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>

namespace sl {

using audio_detail::MixCommand;
using audio_detail::MixEvent;

namespace {
// Starts at 1 because a source's mainVoice_ uses 0 for no voice.
std::atomic<uint32_t> gNextVoice{1};
}  // namespace

AudioSystem::AudioSystem(Engine& engine, const AudioSettings& settings)
    : engine_(engine), settings_(settings), backend_(settings.backend) {
    assert(!engine.Get<AudioSystem>() && "one audio system per engine");
    // The limits are fixed before anything is sized from them: a maxVoices of 0 becomes 1, which
    // reserves room for 4 entries below.
    settings_.maxVoices = std::max(1, settings_.maxVoices);
    settings_.declickFrames = std::max(0, settings_.declickFrames);
    settings_.deviceBufferFrames = std::clamp(settings_.deviceBufferFrames, 64, 8192);
    // As many ends as the mixer keeps room for in one exchange (its voices and their spares).
    endedScratch_.reserve(static_cast<size_t>(settings_.maxVoices) * 4);
    voices_.reserve(static_cast<size_t>(settings_.maxVoices) * 4);

    if (backend_ == AudioBackendKind::Device) {
        std::string error;
        output_ = audio_detail::DeviceBackend::Open(settings_.maxVoices, settings_.declickFrames,
                                                    AudioClip::kMixRate,
                                                    settings_.deviceBufferFrames, error);
        if (!output_) {
            LogWarning("AUDIO: the audio device could not be opened (" + error +
                       "); the game plays in silence");
            // backend_ then tells what really runs, and the empty output_ leads into the sync
            // branch below.
            backend_ = AudioBackendKind::Silent;
        }
    }
    if (!output_) {
        auto sync = std::make_unique<audio_detail::SyncBackend>(
            settings_.maxVoices, settings_.declickFrames, AudioClip::kMixRate);
        // sync_ is a second, non-owning pointer to the backend, taken before output_ becomes its
        // owner.
        sync_ = sync.get();
        output_ = std::move(sync);
    }
    if (backend_ == AudioBackendKind::Recording) {
        recording_ = std::make_unique<AudioRecording>();
        if (settings_.captureOutput) {
            // The limit is counted in frames: 2 seconds give 2 * 48000 = 96000, and a negative
            // setting gives 0.
            auto maxFrames = static_cast<size_t>(std::max(0.0, settings_.maxCaptureSeconds) *
                                                 AudioClip::kMixRate);
            sync_->SetCapture(&recording_->output_, maxFrames);
        }
    }
    // True for an open device or a recording that captures its output. Otherwise no samples are
    // needed: StartVoice passes none, and the clip loader does not convert ahead.
    mixesSamples_ = !sync_ || (recording_ && settings_.captureOutput);
    // The mixer starts at full volume; the listener's current setting goes with the first frame.
    masterVolume_ = 1.0f;
    masterPaused_ = false;
    // The sync backend starts its clock now, so a system added mid-run does not mix the past.
    if (sync_) {
        std::vector<MixEvent> none;
        sync_->Exchange(commands_, engine_.time().realTime(), none);
    }
    engine_.AddSystem(this);
    engine_.Provide<AudioSystem>(this);
}

AudioSystem::~AudioSystem() {
    engine_.RemoveSystem(this);
    // The engine's entry is cleared only if it still names this system, so another one provided
    // since is left in place.
    if (engine_.Get<AudioSystem>() == this)
        engine_.Provide<AudioSystem>(nullptr);
    // The device goes first: its thread may still read the clips the voices below keep alive.
    output_.reset();
    voices_.clear();
}

// A source gets its entry at its first play, filled with its current settings, which the Play
// command carries too; SyncSources then has nothing to send until one changes. The reference holds
// only until sources_ next grows or loses an entry.
AudioSystem::SourceState& AudioSystem::StateOf(AudioSource& source) {
    for (SourceState& s : sources_) {
        if (s.id == source.sourceId_)
            return s;
    }
    SourceState s;
    s.id = source.sourceId_;
    s.handle = &source;
    s.volume = source.effectiveVolume();
    s.pitch = source.effectivePitch();
    s.priority = source.effectivePriority();
    s.loop = source.loop;
    sources_.push_back(s);
    return sources_.back();
}

uint32_t AudioSystem::StartVoice(AudioSource& source, const std::shared_ptr<AudioClip>& clip,
                                 float scale, bool oneShot) {
    // Settings changed this frame reach the voices already playing before the new one starts.
    SyncSources();
    // Looked up after SyncSources, which may erase entries and move the rest.
    SourceState& state = StateOf(source);

    MixCommand c;
    c.kind = MixCommand::Kind::Play;
    c.voice = gNextVoice.fetch_add(1);
    c.source = state.id;
    // A backend that makes no samples needs only the clip's length: the samples are not waited
    // for (a clip may still be converting while its scene starts).
    c.clip = {mixesSamples_ ? clip->data() : nullptr, clip->frames(), clip->channels()};
    c.volume = source.effectiveVolume();
    // Scale travels apart from volume because a later SetSource carries a new source volume but no
    // scale: a one-shot at 0.5 on a source at 0.8 is recorded as 0.4.
    c.scale = scale;
    c.pitch = source.effectivePitch();
    c.priority = source.effectivePriority();
    c.loop = !oneShot && source.loop;
    commands_.push_back(c);

    LiveVoice voice;
    voice.source = state.id;
    // The command holds only a raw sample pointer, so the slot's shared pointer keeps the samples
    // alive until EndVoice, even if the source drops its clip.
    voice.clip = clip;
    if (recording_) {
        AudioPlay play;
        play.clip = clip;
        play.clipName = clip->name();
        play.sourceName = source.object().name();
        play.oneShot = oneShot;
        play.loop = c.loop;
        play.volume = c.volume * scale;
        play.pitch = c.pitch;
        play.priority = c.priority;
        play.startTime = engine_.time().time();
        play.startRealTime = engine_.time().realTime();
        // An index and not a pointer, since plays_ may move its elements as it grows.
        voice.record = static_cast<long>(recording_->plays_.size());
        recording_->plays_.push_back(std::move(play));
    }
    voices_.push_back({c.voice, std::move(voice)});
    return c.voice;
}

void AudioSystem::CancelPending(uint32_t voice, AudioStopReason reason) {
    // A play the mixer has not received yet is taken back, so not even its first samples sound.
    auto pending = std::find_if(commands_.begin(), commands_.end(), [&](const MixCommand& c) {
        return c.kind == MixCommand::Kind::Play && c.voice == voice;
    });
    if (pending != commands_.end()) {
        commands_.erase(pending);
        EndVoice(voice, reason);
    }
}

void AudioSystem::StopVoice(uint32_t voice, AudioStopReason reason) {
    LiveVoice* live = FindVoice(voice);
    // A voice already stopping keeps its first reason and gets no second command.
    if (!live || live->stopping)
        return;
    // Set before CancelPending, which may erase the slot and leave live dangling.
    live->stopping = true;
    size_t before = commands_.size();
    CancelPending(voice, reason);
    // An unchanged queue length means no pending Play was taken back: the mixer already has the
    // voice and must be told. The slot then stays, marked as stopping, until the mixer reports the
    // end.
    if (commands_.size() == before) {
        MixCommand c;
        c.kind = MixCommand::Kind::StopVoice;
        c.voice = voice;
        c.reason = reason;
        commands_.push_back(c);
    }
}

void AudioSystem::StopSource(uint32_t source, AudioStopReason reason) {
    std::vector<uint32_t>& ids = stopScratch_;
    ids.clear();
    for (VoiceSlot& slot : voices_) {
        if (slot.voice.source == source && !slot.voice.stopping) {
            slot.voice.stopping = true;
            ids.push_back(slot.id);
        }
    }
    if (ids.empty())
        return;
    // Taking back a pending play ends its voice (out of the list): hence the ids, not the slots.
    bool anySubmitted = false;
    for (uint32_t id : ids) {
        size_t before = commands_.size();
        CancelPending(id, reason);
        anySubmitted = anySubmitted || commands_.size() == before;
    }
    // One command covers all the voices the mixer already has. If every play was still pending,
    // nothing is sent.
    if (anySubmitted) {
        MixCommand c;
        c.kind = MixCommand::Kind::StopSource;
        c.source = source;
        c.reason = reason;
        commands_.push_back(c);
    }
}

void AudioSystem::PauseSource(uint32_t source, bool paused) {
    MixCommand c;
    c.kind = MixCommand::Kind::PauseSource;
    c.source = source;
    c.paused = paused;
    commands_.push_back(c);
}

bool AudioSystem::VoiceSounding(uint32_t voice) const {
    const LiveVoice* live = FindVoice(voice);
    return live && !live->stopping;
}

bool AudioSystem::SourceSounding(uint32_t source) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const VoiceSlot& slot) {
        return slot.voice.source == source && !slot.voice.stopping;
    });
}

AudioSystem::LiveVoice* AudioSystem::FindVoice(uint32_t voice) {
    auto it = std::find_if(voices_.begin(), voices_.end(),
                           [voice](const VoiceSlot& slot) { return slot.id == voice; });
    return it != voices_.end() ? &it->voice : nullptr;
}

const AudioSystem::LiveVoice* AudioSystem::FindVoice(uint32_t voice) const {
    return const_cast<AudioSystem*>(this)->FindVoice(voice);
}

// Makes room when a source is created and not at its first play, at least doubling each time: with
// capacity 4, the fifth source reserves max(5, 8) = 8.
void AudioSystem::MakeRoomForSource() {
    ++sourcesInBeing_;
    if (sources_.capacity() < sourcesInBeing_)
        sources_.reserve(std::max(sourcesInBeing_, sources_.capacity() * 2));
}

void AudioSystem::ForgetSource(uint32_t source) {
    // A source created before this system was provided was never counted, so the count must not
    // drop below zero and wrap.
    sourcesInBeing_ -= sourcesInBeing_ > 0 ? 1 : 0;
    StopSource(source, AudioStopReason::SourceGone);
    sources_.erase(
        std::remove_if(sources_.begin(), sources_.end(), [&](auto& s) { return s.id == source; }),
        sources_.end());
}

void AudioSystem::SyncSources() {
    for (size_t i = 0; i < sources_.size();) {
        SourceState& s = sources_[i];
        AudioSource* src = s.handle.get();
        if (!src) {
            // The id is copied first because s refers to the slot being erased. The next entry
            // then moves into place i, so i does not advance.
            uint32_t id = s.id;
            sources_.erase(sources_.begin() + static_cast<long>(i));
            StopSource(id, AudioStopReason::SourceGone);
            continue;
        }
        float volume = src->effectiveVolume();
        float pitch = src->effectivePitch();
        int priority = src->effectivePriority();
        // The effective values are never NaN, which would differ from itself and queue a command
        // every frame.
        if (volume != s.volume || pitch != s.pitch || priority != s.priority) {
            s.volume = volume;
            s.pitch = pitch;
            s.priority = priority;
            MixCommand c;
            c.kind = MixCommand::Kind::SetSource;
            c.source = s.id;
            c.volume = volume;
            c.pitch = pitch;
            c.priority = priority;
            commands_.push_back(c);
        }
        // Looping belongs to the main voice alone, so it goes out by voice id. The new value is
        // remembered even when no main voice sounds, since the next Play sends the loop setting
        // itself.
        if (src->loop != s.loop) {
            s.loop = src->loop;
            if (src->mainVoice_ != 0 && VoiceSounding(src->mainVoice_)) {
                MixCommand c;
                c.kind = MixCommand::Kind::SetVoiceLoop;
                c.voice = src->mainVoice_;
                c.loop = s.loop;
                commands_.push_back(c);
            }
        }
        ++i;
    }
}

// The one place where a slot leaves voices_ during play, reached from a cancelled play or a mixer
// event. An unknown id is ignored. Erasing moves later slots, so callers must not hold pointers
// into voices_ across it.
void AudioSystem::EndVoice(uint32_t voice, AudioStopReason reason) {
    auto it = std::find_if(voices_.begin(), voices_.end(),
                           [voice](const VoiceSlot& slot) { return slot.id == voice; });
    if (it == voices_.end())
        return;
    if (recording_ && it->voice.record >= 0) {
        AudioPlay& play = recording_->plays_[static_cast<size_t>(it->voice.record)];
        play.stopReason = reason;
        // The time is that of the frame that learns of the end, not the exact moment the sound ran
        // out.
        play.stopTime = engine_.time().time();
        play.stopRealTime = engine_.time().realTime();
    }
    voices_.erase(it);
}

void AudioSystem::Exchange() {
    std::vector<MixEvent>& events = endedScratch_;
    // The scratch vector keeps its capacity, so collecting ends normally allocates nothing.
    events.clear();
    output_->Exchange(commands_, engine_.time().realTime(), events);
    for (const MixEvent& e : events) EndVoice(e.voice, e.reason);
    if (recording_ && sync_)
        recording_->renderedFrames_ = sync_->renderedFrames();
}

void AudioSystem::OnFrameBegin() {
    // The device reports ends from its own thread; collect them before game code asks.
    if (!sync_)
        Exchange();
}

void AudioSystem::OnRender() {
    float volume = AudioListener::volume(engine_);
    // A screen over the game (a full-screen ad) silences it as well as stopping its time.
    bool paused = AudioListener::paused(engine_) || engine_.time().suspended();
    // Compared with the values last sent, so an unchanged master adds no command.
    if (volume != masterVolume_ || paused != masterPaused_) {
        masterVolume_ = volume;
        masterPaused_ = paused;
        MixCommand c;
        c.kind = MixCommand::Kind::SetMaster;
        c.volume = volume;
        c.paused = paused;
        commands_.push_back(c);
    }
    SyncSources();
    // Comes last so that the frame's plays, stops and setting changes reach the mixer in one
    // batch, in the order they were queued.
    Exchange();
}

}  // namespace sl
