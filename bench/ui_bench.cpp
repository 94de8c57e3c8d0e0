// The UI's per-frame work on a busy screen: 200 elements (panels, buttons with labels, a bar).
#include <benchmark/benchmark.h>
#include <engine/automation/AutomationModule.h>
#include <engine/input/InputModule.h>
#include <engine/render/RenderModule.h>
#include <engine/ui/UiModule.h>
#include "BenchMain.h"

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/input/Input.h>
#include <engine/ui/Button.h>
#include <engine/ui/Canvas.h>
#include <engine/ui/Image.h>
#include <engine/ui/Text.h>
#include <engine/ui/UiRect.h>
#include <engine/ui/UiSystem.h>

namespace {

// A screen of 20 panels, each with one bar and four labelled buttons: 20 x (1 + 1 + 4 x 2) = 200
// elements. Each benchmark builds its own before its loop, so construction is not timed, and then
// calls the UI system directly without running engine frames.
struct Screen {
    Screen() {
        sl::SetLogPrinting(false);
        ui.readInput = false;
        auto* canvas = engine.CreateObject("Canvas")->AddComponent<sl::ui::Canvas>();
        for (int p = 0; p < 20; ++p) {
            sl::Object* panel = engine.CreateObject("Panel" + std::to_string(p), &canvas->object());
            // A grid of five columns and four rows with 20 units between panels. Panel 7 is column
            // 2, row 1, so its offset is (0, -110).
            panel->AddComponent<sl::ui::UiRect>()->Place(
                {0.5f, 0.5f}, {(p % 5) * 300.0f - 600, (p / 5) * 220.0f - 330}, {280, 200});
            panel->AddComponent<sl::ui::Image>();
            for (int b = 0; b < 4; ++b) {
                sl::Object* button = engine.CreateObject("Button" + std::to_string(b), panel);
                // Offsets -70, -25, 20 and 65: a step of 45 for a height of 40 keeps the buttons
                // from overlapping.
                button->AddComponent<sl::ui::UiRect>()->Place({0.5f, 0.5f}, {0, b * 45.0f - 70},
                                                              {240, 40});
                button->AddComponent<sl::ui::Image>();
                button->AddComponent<sl::ui::Button>();
                sl::Object* label = engine.CreateObject("Label", button);
                label->AddComponent<sl::ui::UiRect>()->Stretch();
                auto* t = label->AddComponent<sl::ui::Text>();
                // Numbers run from 1 to 80 across the panels, so no two labels share a string.
                t->text = "Level " + std::to_string(p * 4 + b + 1);
                t->alignment = sl::ui::TextAnchor::MiddleCenter;
                t->fontSize = 24;
            }
            sl::Object* bar = engine.CreateObject("Bar", panel);
            bar->AddComponent<sl::ui::UiRect>()->Place({0.5f, 1}, {0, -10}, {240, 12});
            auto* img = bar->AddComponent<sl::ui::Image>();
            img->fillMethod = sl::ui::FillMethod::Radial360;
            img->SetFillAmount(0.6f);
        }
    }
    // Must stay declared before ui, which is constructed from it and has to be destroyed first.
    sl::Engine engine{sl::bench::WithModules()};
    sl::ui::UiSystem ui{engine};
};

void BM_Layout(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.ui.Layout();
        benchmark::DoNotOptimize(s.ui.drawList().data());
    }
    state.counters["elements"] = static_cast<double>(s.ui.drawList().size());
}
BENCHMARK(BM_Layout);

void BM_LayoutAndBatches(benchmark::State& state) {
    Screen s;
    size_t batches = 0;
    for (auto _ : state) {
        s.ui.Layout();
        auto b = s.ui.BuildBatches();
        // Kept outside the loop because the batch list dies with each iteration, while the counter
        // is set after the last.
        batches = b.size();
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["batches"] = static_cast<double>(batches);
}
BENCHMARK(BM_LayoutAndBatches);

void BM_TapPressAndRelease(benchmark::State& state) {
    Screen s;
    // Laid out once up front, so the loop times the pointer calls alone.
    s.ui.Layout();
    float x = 0;
    for (auto _ : state) {
        // Steps through 0, 37, 74 and so on up to 1924, then back to 0, so successive taps land on
        // different places along one row.
        x = x > 1900 ? 0 : x + 37;
        s.ui.PointerDown(1, {x, 540});
        s.ui.PointerUp(1, {x, 540});
    }
}
BENCHMARK(BM_TapPressAndRelease);

}  // namespace

SL_BENCHMARK_MAIN(sl::RegisterAutomation(registry); sl::RegisterInput(registry);
                  sl::RegisterRender(registry); sl::RegisterUi(registry);)
