/*
 * Passes the view from one vehicle camera to the next through a LastShown record held by the
 * engine. Begin must read it before the new camera's own Apply overwrites it. Apply then eases
 * from that start to the caller's view.
 */
#include <kit/vehicle/CameraBlend.h>

#include <algorithm>

#include <engine/core/Component.h>
#include <engine/core/Engine.h>
#include <engine/core/Object.h>

namespace sl::vehicle {

namespace {

// The view an engine's vehicle cameras showed last: which camera, on which frame.
struct LastShown {
    HandleId camera{};
    HandleId car{};
    uint64_t frame = 0;
    CameraView view;
};

float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

}  // namespace

void CameraBlend::Begin(const Component& self, const Object* car) {
    left_ = 0.0f;
    const LastShown* last = self.engine().Get<LastShown>();
    if (!car || !last || last->camera == self.handleId() || !(last->car == car->handleId())) {
        return;
    }
    // A view shown on frame 10 can still start a blend on frame 12, not on 13.
    if (self.engine().time().frameCount() > last->frame + 2)
        return;  // an old view: nothing was showing
    fromOffset_ = last->view.position - car->transform().drawnPosition();
    fromRotation_ = last->view.rotation;
    left_ = 1.0f;
}

CameraView CameraBlend::Apply(const Component& self, const Object* car, const CameraView& own,
                              float dt, float duration) {
    CameraView shown = own;
    if (left_ > 0.0f && car) {
        // With dt 0.1 and duration 0.4, left_ drops from 1 to 0.75 and s is about 0.16; a duration
        // of 0 ends the blend at once.
        left_ = duration > 0.0f ? std::max(0.0f, left_ - dt / duration) : 0.0f;
        float s = Smooth(1.0f - left_);
        shown.position = glm::mix(car->transform().drawnPosition() + fromOffset_, own.position, s);
        shown.rotation = glm::slerp(fromRotation_, own.rotation, s);
    }
    LastShown& last = self.engine().GetOrMake<LastShown>();
    last.camera = self.handleId();
    last.car = car ? car->handleId() : HandleId{};
    last.frame = self.engine().time().frameCount();
    // Stores the blended view, not `own`, so a switch in mid-blend carries on without a jump.
    last.view = shown;
    return shown;
}

}  // namespace sl::vehicle
