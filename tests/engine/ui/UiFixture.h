#pragma once
// A small UI world: an engine, a UiSystem with a fixed screen and helpers that build canvases,
// panels and buttons the way scene files do.
#include <string>

#include <gtest/gtest.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/input/Input.h>
#include <engine/ui/Button.h>
#include <engine/ui/Canvas.h>
#include <engine/ui/Image.h>
#include <engine/ui/Text.h>
#include <engine/ui/UiRect.h>
#include <engine/ui/UiSystem.h>
#include <tests/support/Registration.h>

namespace sl::test {

struct UiFixture : ::testing::Test {
    UiFixture() {
        SetLogPrinting(false);
        ui.SetScreenSize({1920, 1080});
        ui.readInput = false;
        engine.AddSystem(&ui);
    }
    ~UiFixture() override { engine.RemoveSystem(&ui); }

    ui::Canvas* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        Object* o = engine.CreateObject(name);
        o->AddComponent<ui::UiRect>();
        auto* c = o->AddComponent<ui::Canvas>();
        c->sortOrder = sortOrder;
        return c;
    }

    // An element pinned at a point of its parent (bottom-left anchors by default) with a size.
    Object* MakeElement(Object* parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                        glm::vec2 anchor = {0.0f, 0.0f}, glm::vec2 pivot = {0.0f, 0.0f}) {
        Object* o = engine.CreateObject(name, parent);
        auto* r = o->AddComponent<ui::UiRect>();
        r->Place(anchor, position, size);
        r->pivot = pivot;
        return o;
    }

    ui::Image* MakePanel(Object* parent, const std::string& name, glm::vec2 position,
                         glm::vec2 size) {
        return MakeElement(parent, name, position, size)->AddComponent<ui::Image>();
    }

    // A button with an image; `clicks` counts its clicks.
    ui::Button* MakeButton(Object* parent, const std::string& name, glm::vec2 position,
                           glm::vec2 size, int& clicks) {
        Object* o = MakeElement(parent, name, position, size);
        o->AddComponent<ui::Image>();
        auto* b = o->AddComponent<ui::Button>();
        b->AddListener([&clicks] { ++clicks; });
        return b;
    }

    Engine engine{sl::test::WithModules()};
    ui::UiSystem ui{engine};
};

}  // namespace sl::test
