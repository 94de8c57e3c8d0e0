#pragma once
// An on-screen steering wheel: the player puts a finger on it and turns it round its centre; it
// steers the player's car in proportion, up to full lock at `maxAngle`, and springs back to the
// centre when let go. Give its object a UiRect and a graphic; a RotatingImage (on the object or
// as its target graphic) is turned with it. Pedals beside it are DriveButtons.
#include <vector>

#include <glm/vec2.hpp>

#include <engine/ui/Selectable.h>

namespace sl::vehicle {

class SteeringWheel : public ui::Selectable {
  public:
    float maxAngle = 120.0f;     // degrees each way at full lock
    float returnSpeed = 360.0f;  // degrees per second back to the centre once let go

    float angle() const { return angle_; }  // degrees, clockwise on the screen
    float steer() const;                    // -1 (left) .. 1 (right)
    bool held() const { return held_; }

    // The engine's wheels on screen now.
    static const std::vector<SteeringWheel*>& OnScreen(Engine& engine);

    void OnPointerDown(glm::vec2 screenPoint) override;
    void OnDrag(glm::vec2 screenPoint) override;
    void OnEnable() override;
    void OnFrame() override;
    void OnDisable() override;
    ~SteeringWheel() override;

  private:
    bool CentreOnScreen(glm::vec2& centre) const;
    float PointerAngle(glm::vec2 screenPoint) const;  // degrees, clockwise from up
    void ShowAngle();

    float angle_ = 0.0f;
    float lastPointerAngle_ = 0.0f;
    bool held_ = false;
    bool draggedThisFrame_ = false;
};

}  // namespace sl::vehicle
