/*
 * Shows the store's latest notice as a line of text on a dark bar at the top of the screen.
 * OnFrameBegin watches the notice's serial and sets or clears text_; OnRender draws whenever text_
 * is not empty. The font and the vertex buffer live in Art and are kept from frame to frame.
 */
#include <game/SaveNotice.h>

#include <engine/core/Log.h>
#include <engine/render/Overlay.h>
#include <engine/render/RenderSystem.h>
#include <engine/store/Store.h>
#include <engine/ui/Font.h>
#include <engine/ui/TextLayout.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace game {

namespace {
// Above the UI and the ad cards: the player must see that progress is not being kept.
constexpr int kNoticeOrder = (1 << 20) + 8;
}  // namespace

// Owned through a raw pointer, since the header only declares it; the destructor has to stay in
// this file, where the type is complete.
struct SaveNotice::Art {
    std::shared_ptr<sl::Font> font;
    bool fontTried = false;
    std::vector<sl::OverlayVertex> vertices;
};

SaveNotice::SaveNotice(sl::Engine& engine) : engine_(engine), art_(new Art) {
    engine_.AddSystem(this);
    // A notice the store made before the first frame (the save could not be opened) shows too.
}

SaveNotice::~SaveNotice() {
    // Leaves the engine first, so that no OnRender can reach art_ once it is deleted.
    engine_.RemoveSystem(this);
    delete art_;
}

void SaveNotice::OnFrameBegin() {
    const sl::Store::Notice& notice = sl::Store::Of(engine_).notice();
    const double now = engine_.time().realTime();
    // The serial and not the text decides what is new, so the same message raised again restarts
    // its time. shownSerial_ stays set after the text expires, which keeps an old notice from
    // coming back.
    if (notice.serial != shownSerial_) {
        shownSerial_ = notice.serial;
        shownAt_ = now;
        text_ = notice.text;
    } else if (!text_.empty() && now - shownAt_ >= kShowSeconds) {
        text_.clear();
    }
}

void SaveNotice::OnRender() {
    if (text_.empty())
        return;
    // One attempt per run of this system: a missing font is logged once, not every frame, and the
    // bar is still drawn.
    if (!art_->fontTried) {
        art_->fontTried = true;
        if (auto f = sl::Font::Default(engine_)) {
            art_->font = f.value();
        } else {
            sl::LogWarning("GAME: the save notice is drawn without text: " + f.error());
        }
    }
    const glm::vec2 screen = sl::RenderSystem::ScreenSize(engine_);
    if (screen.x <= 0 || screen.y <= 0)
        return;
    // Sizes are in units of 1/360 of the shorter screen side, at least one pixel. On 1080 x 1920,
    // u is 3: the bar is 900 wide and 66 high, from (90, 24) to (990, 90). On a 300 pixel wide
    // screen u stays 1 and the side margins limit the bar to 284.
    const float u = std::max(1.0f, std::min(screen.x, screen.y) / 360.0f);
    const glm::vec2 size{std::min(screen.x - 16.0f * u, 300.0f * u), 22.0f * u};
    const glm::vec2 min{(screen.x - size.x) * 0.5f, 8.0f * u};
    const glm::vec2 max = min + size;

    auto& v = art_->vertices;
    v.clear();
    const sl::Color back(0.1f, 0.1f, 0.12f, 0.85f);
    v.push_back({{min.x, min.y}, {0, 0}, back});
    v.push_back({{max.x, min.y}, {1, 0}, back});
    v.push_back({{max.x, max.y}, {1, 1}, back});
    v.push_back({{min.x, min.y}, {0, 0}, back});
    v.push_back({{max.x, max.y}, {1, 1}, back});
    v.push_back({{min.x, max.y}, {0, 1}, back});
    sl::Overlay::Of(engine_).Add(nullptr, v.data(), v.size(), kNoticeOrder);
    if (!art_->font)
        return;

    sl::ui::TextLayoutSettings s;
    s.pixelSize = sl::Font::ClampPixelSize(11.0f * u);
    s.alignment = sl::ui::TextAnchor::MiddleCenter;
    s.wrap = true;
    const glm::vec2 box = size;
    // Text layout counts y upwards from the bottom, the overlay downwards from the top: a bar
    // ending at 90 on a 1920 high screen has its lower edge at 1830 here.
    const glm::vec2 originBottomLeft{min.x, screen.y - max.y};
    auto layout = sl::ui::LayoutText(*art_->font, text_, box, originBottomLeft, s);
    const size_t first = v.size();
    const sl::Color ink(1.0f, 0.85f, 0.4f, 1.0f);
    for (auto& g : layout.glyphs) {
        float x0 = min.x + g.rect.x, x1 = x0 + g.rect.width;
        // Flips the glyph into overlay space: with max.y at 90, a glyph at y 20 and 30 high spans
        // 40 to 70.
        float y0 = max.y - (g.rect.y + g.rect.height), y1 = y0 + g.rect.height;
        glm::vec2 a = g.uv.uvMin, b = g.uv.uvMax;
        v.push_back({{x0, y0}, {a.x, a.y}, ink});
        v.push_back({{x1, y0}, {b.x, a.y}, ink});
        v.push_back({{x1, y1}, {b.x, b.y}, ink});
        v.push_back({{x0, y0}, {a.x, a.y}, ink});
        v.push_back({{x1, y1}, {b.x, b.y}, ink});
        v.push_back({{x0, y1}, {a.x, b.y}, ink});
    }
    if (v.size() > first)
        sl::Overlay::Of(engine_).Add(layout.atlas, v.data() + first, v.size() - first,
                                     kNoticeOrder + 1);
}

}  // namespace game
