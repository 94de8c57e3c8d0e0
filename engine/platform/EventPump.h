#pragma once
// The platform's event pump: polls the backend's events once a frame and feeds them to sl::Input,
// acts on the ones that are the platform's own business, then hands each one to its listeners.
//
// It is an Input-phase system and sl::Input's event pump at once. Input runs it first thing in
// its frame (Input.h, step 1), so that events polled up to the frame's start count for that
// frame; without an InputSystem it polls in its own OnFrameBegin. Either way a frame polls once,
// and since sl::Input queues what it is fed, the pump before or after the InputSystem in the
// phase gives the same frame.
//
// What the pump does itself: F11 toggles full screen, losing focus releases everything held (no
// key stays stuck; nothing is paused), and the window's close button quits the engine at the end
// of the frame. Key repeats reach the listeners but not sl::Input (a held key is already held).
#include <cstdint>
#include <optional>
#include <vector>

#include <engine/core/Engine.h>
#include <engine/platform/PlatformBackend.h>
#include <engine/platform/WindowEvent.h>

namespace sl {

class EventPump : public EngineSystem {
  public:
    // Polls `backend`, which must outlive the pump, for `engine`: adds itself to the engine and
    // becomes Input::Of(engine)'s event pump until it is destroyed.
    EventPump(Engine& engine, PlatformBackend& backend);
    ~EventPump() override;
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // Listeners hear every event after sl::Input was fed it, in the order they were added. A
    // listener removed while events are handed out hears no more of them.
    void AddListener(WindowEventListener* listener);
    void RemoveListener(WindowEventListener* listener);

    // EngineSystem
    SystemPhase phase() const override { return SystemPhase::Input; }
    void OnFrameBegin() override;

  private:
    // Polls the backend and handles what it has, unless this frame has polled already.
    void PumpOncePerFrame();
    void Handle(const WindowEvent& event);
    void FeedInput(const WindowEvent& event);
    void ActOnPlatformEvent(const WindowEvent& event);
    void TellListeners(const WindowEvent& event);

    Engine& engine_;
    PlatformBackend& backend_;
    std::vector<WindowEventListener*> listeners_;  // null: removed while handing out
    bool tellingListeners_ = false;
    std::optional<uint64_t> polledFrame_;  // the engine frame polled last
};

}  // namespace sl
