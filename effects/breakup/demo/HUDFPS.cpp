/*
 * Measures the frame rate and shows it on the Text of the same object. OnFirstFrame finds the text
 * and starts the countdown; OnFrame then gathers rates until the countdown ends, writes the
 * average with its colour and starts a new window.
 */
#include <effects/breakup/demo/HUDFPS.h>

#include <cstdio>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>

namespace breakup {

std::string HUDFPS::FormatFps(float fps) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f fps", static_cast<double>(fps));
    return buffer;
}

sl::Color HUDFPS::ColorFor(float fps) {
    // The bounds are strict: exactly 10 is yellow and exactly 30 is green.
    if (fps < 10.0f)
        return {1.0f, 0.0f, 0.0f, 1.0f};
    if (fps < 30.0f)
        return {1.0f, 0.92f, 0.016f, 1.0f};
    return {0.0f, 1.0f, 0.0f, 1.0f};
}

void HUDFPS::OnFirstFrame() {
    text_ = object().GetComponent<sl::ui::Text>();
    if (!text_) {
        sl::LogInfo("UtilityFramesPerSecond needs a Text component!");
        SetEnabled(false);
        return;
    }
    timeleft = updateInterval;
}

void HUDFPS::OnFrame() {
    const sl::Time& time = engine().time();
    float dt = time.deltaTime();
    // A paused frame has no rate to count; adding timeScale / 0 would spoil every later average.
    if (dt <= 0.0f)
        return;
    timeleft -= dt;
    // Sums per-frame rates: at time scale 1, frames of 0.02 s and 0.04 s add 50 and 25, and the
    // average shown is 37.5.
    accum += time.timeScale() / dt;
    ++frames;
    if (timeleft > 0.0f)
        return;
    float fps = accum / static_cast<float>(frames);
    if (sl::ui::Text* t = text_.get()) {
        t->text = FormatFps(fps);
        t->color = ColorFor(fps);
    }
    timeleft = updateInterval;
    accum = 0.0f;
    frames = 0;
}

}  // namespace breakup

SL_REGISTER_COMPONENT(breakup::HUDFPS, "HUDFPS") {
    SL_FIELD(updateInterval);
    SL_FIELD(accum);
    SL_FIELD(frames);
    SL_FIELD(timeleft);
}
