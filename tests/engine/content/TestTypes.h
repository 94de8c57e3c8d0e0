#pragma once
// Small component types and an asset kind for the content tests: one field of every kind.
#include <memory>
#include <string>
#include <vector>

#include <engine/core/Asset.h>
#include <engine/core/Color.h>
#include <engine/core/Component.h>
#include <engine/core/Handle.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sl::test {

// Text files under content/, or "builtin:NAME" whose text is NAME.
struct NoteAsset : Asset {
    std::string text;
};

enum class Mood { Calm = 0, Angry = 1, Sleepy = 5 };

class Shape : public Component {
  public:
    float size = 1.0f;
};

class Ball : public Shape {};

class Marker : public Component {
  public:
    int id = 0;
};

class Probe : public Component {
  public:
    int count = 0;
    float speed = 0.0f;
    bool flag = false;
    std::string label;
    glm::vec3 offset{0.0f};
    glm::vec2 size{0.0f};
    Color tint;
    Color glow;
    Mood mood = Mood::Calm;
    std::vector<int> numbers;
    std::vector<std::string> names;
    Handle<Object> target;
    Handle<Probe> other;
    Handle<Shape> shape;
    Handle<Component> anything;
    std::shared_ptr<NoteAsset> asset;
    std::shared_ptr<NoteAsset> builtin;
    std::vector<Handle<Object>> targets;
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};

    // What the fields held when the engine first called in.
    int countAtCreate = -1;
    bool targetAliveAtCreate = false;
    void OnCreate() override {
        countAtCreate = count;
        targetAliveAtCreate = target.alive();
    }
};

}  // namespace sl::test
