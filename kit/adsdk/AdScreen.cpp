/*
 * Draws banners and a full-screen ad card as overlay quads and text, and passes presses on them to
 * the simulation cores. LayoutCard and LayoutBanner supply the rectangles for both drawing and hit
 * tests, so a button reacts exactly where it is shown. Those rectangles have a top-left origin
 * while input points and text layout count from the bottom left, so y is flipped between them.
 * When both cores are showing, the display core goes first in drawing and in input alike. Draw
 * runs Prepare before anything else, because Prepare creates the art it draws with.
 */
#include <kit/adsdk/AdScreen.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <engine/core/Log.h>
#include <engine/input/Input.h>
#include <engine/render/Overlay.h>
#include <engine/render/RenderSystem.h>
#include <engine/render/Texture.h>
#include <engine/ui/Font.h>
#include <engine/ui/TextLayout.h>
#include <kit/adsdk/HouseAdArt.h>
#include <kit/adsdk/SimulationCore.h>

namespace sl::adsdk {
namespace {

// Above every UI canvas.
constexpr int kBannerOrder = 1 << 20;
// Text sizes of the card and the banners, in units of UnitScale; Prepare bakes them.
constexpr float kTitleText = 26.0f, kCloseText = 20.0f, kBodyText = 14.0f, kSmallText = 12.0f,
                kMarkText = 9.0f;
// Prepare goes through this list, so a text size that Draw uses but that is absent here would not
// be baked ahead.
constexpr float kTextSizes[] = {kTitleText, kCloseText, kBodyText, kSmallText, kMarkText};
// One above the banners, so that the card is drawn over them.
constexpr int kCardOrder = kBannerOrder + 1;

// Pixels per layout unit, from the screen's shorter side: 1080x1920 gives 3. The floor of 1 keeps
// small screens readable: 320x480 would give 0.89 and gets 1.
float UnitScale(glm::vec2 screen) {
    return std::max(1.0f, std::min(screen.x, screen.y) / 360.0f);
}

// Two triangles that share the diagonal from min to max, with uv (0,0) at the top-left corner.
// Callers pass a null texture for a plain coloured area.
void Quad(Overlay& overlay, const Texture* texture, const ScreenRect& r, Color color, int order) {
    const OverlayVertex v[6] = {
        {{r.min.x, r.min.y}, {0, 0}, color}, {{r.max.x, r.min.y}, {1, 0}, color},
        {{r.max.x, r.max.y}, {1, 1}, color}, {{r.min.x, r.min.y}, {0, 0}, color},
        {{r.max.x, r.max.y}, {1, 1}, color}, {{r.min.x, r.max.y}, {0, 1}, color},
    };
    overlay.Add(texture, v, 6, order);
}

ScreenRect Inset(const ScreenRect& r, float by) {
    return {r.min + glm::vec2(by), r.max - glm::vec2(by)};
}

}  // namespace

// What drawing keeps from frame to frame: the icon, the font, the laid-out texts and a vertex
// buffer. Prepare makes it on first use and AdScreen's destructor deletes it.
struct AdScreen::Art {
    explicit Art(Engine& e) : engine(e) {}
    Engine& engine;
    std::shared_ptr<Texture> icon = MakeHouseAdIcon();
    std::shared_ptr<Font> font;
    bool fontTried = false;

    Font* GetFont() {
        if (!fontTried) {
            // Set before the attempt, so a font that fails to load is tried and logged once and
            // not every frame. From then on GetFont returns null and Text draws nothing.
            fontTried = true;
            auto f = Font::Default(engine);
            if (f) {
                font = f.value();
            } else {
                LogWarning("ADSDK: ad cards are drawn without text: " + f.error());
            }
        }
        return font.get();
    }

    // Text in a rectangle given with a top-left origin. Layouts are kept while their text, size
    // and box stay the same: a card is drawn every frame and its texts change once a second.
    void Text(Overlay& overlay, const std::string& text, const ScreenRect& r, float pixelSize,
              ui::TextAnchor anchor, Color color, int order, float screenHeight) {
        Font* f = GetFont();
        if (!f || text.empty())
            return;
        const glm::vec2 box = r.max - r.min;
        // The layout wants the box's lower left corner measured from the screen's bottom: with a
        // height of 1000 and r.max.y at 40, that is y = 960.
        const glm::vec2 originBottomLeft{r.min.x, screenHeight - r.max.y};
        const int px = Font::ClampPixelSize(pixelSize);
        // Slots past this point have not been filled yet, so the search stops here, and a result
        // equal to it means no match.
        const auto used = layouts.begin() + static_cast<std::ptrdiff_t>(usedLayouts);
        auto cached = std::find_if(layouts.begin(), used, [&](const CachedLayout& c) {
            // The whole-number size and the box are compared before the string, which costs most.
            // The colour is not part of the key, because the vertices are built anew on each call.
            return c.px == px && c.anchor == anchor && c.box == box &&
                   c.origin == originBottomLeft && c.text == text;
        });
        if (cached == used) {
            // The slots are used in turn, the oldest first once all are taken, and laid out in
            // place: a text that changes (the countdown) reuses the room its slot has.
            cached = layouts.begin() + static_cast<std::ptrdiff_t>(nextLayout);
            nextLayout = (nextLayout + 1) % layouts.size();
            // Grows by one with each new slot until all 24 are taken, then stays there: once
            // nextLayout has wrapped to 0, the max keeps the larger count.
            usedLayouts = std::max(usedLayouts, static_cast<size_t>(cached - layouts.begin()) + 1);
            ui::TextLayoutSettings s;
            s.pixelSize = px;
            s.alignment = anchor;
            s.wrap = true;
            cached->text.assign(text);
            cached->px = px;
            cached->anchor = anchor;
            cached->box = box;
            cached->origin = originBottomLeft;
            ui::LayoutTextInto(*f, text, box, originBottomLeft, s, cached->layout);
        }
        const ui::TextLayoutResult& layout = cached->layout;
        // Clearing keeps the capacity, so the buffer is reused from text to text.
        vertices.clear();
        for (auto& g : layout.glyphs) {
            float x0 = r.min.x + g.rect.x, x1 = x0 + g.rect.width;
            // Glyph rectangles count y upwards from the bottom of the box, and the overlay counts
            // downwards. With the box's bottom at 100, a glyph at y 10 with height 20 spans 70 to
            // 90 on the overlay.
            float y0 = r.max.y - (g.rect.y + g.rect.height), y1 = y0 + g.rect.height;
            glm::vec2 a = g.uv.uvMin, b = g.uv.uvMax;
            vertices.push_back({{x0, y0}, {a.x, a.y}, color});
            vertices.push_back({{x1, y0}, {b.x, a.y}, color});
            vertices.push_back({{x1, y1}, {b.x, b.y}, color});
            vertices.push_back({{x0, y0}, {a.x, a.y}, color});
            vertices.push_back({{x1, y1}, {b.x, b.y}, color});
            vertices.push_back({{x0, y1}, {a.x, b.y}, color});
        }
        if (!vertices.empty())
            overlay.Add(layout.atlas, vertices.data(), vertices.size(), order);
    }

    // The fields before the layout are its key. Text compares all of them, so anything new that
    // affects the layout has to be added here and to that comparison.
    struct CachedLayout {
        std::string text;
        int px = 0;
        ui::TextAnchor anchor{};
        glm::vec2 box{0.0f};
        glm::vec2 origin{0.0f};
        ui::TextLayoutResult layout;
    };
    // A card and its banners show about ten texts at a time. Every slot has room for a line of
    // text from the start, so that a card shown in play lays its words out without allocating.
    static constexpr size_t kMaxLayouts = 24;
    static constexpr size_t kRoomPerLayout = 64;
    std::vector<CachedLayout> layouts = [] {
        std::vector<CachedLayout> made(kMaxLayouts);
        for (CachedLayout& c : made) {
            c.text.reserve(kRoomPerLayout);
            c.layout.glyphs.reserve(kRoomPerLayout);
            c.layout.lineWidths.reserve(8);
        }
        return made;
    }();
    size_t usedLayouts = 0;
    size_t nextLayout = 0;
    std::vector<OverlayVertex> vertices = [] {
        std::vector<OverlayVertex> room;
        // Six vertices for each glyph, so 64 glyphs take 384. A longer text still works, but makes
        // the buffer grow.
        room.reserve(kRoomPerLayout * 6);
        return room;
    }();
};

// At 1080x1920 the unit is 3, so the close button spans x 936 to 1044 and y 36 to 144, and the
// skip button x 756 to 1044 and y 1788 to 1884. Both rectangles are always filled in; the callers
// decide from the view which one counts.
CardLayout LayoutCard(glm::vec2 screen) {
    const float u = UnitScale(screen);
    CardLayout l;
    l.card = {{0, 0}, screen};
    const float button = 36.0f * u;
    const float margin = 12.0f * u;
    l.close = {{screen.x - margin - button, margin}, {screen.x - margin, margin + button}};
    const glm::vec2 skip{96.0f * u, 32.0f * u};
    l.skip = {{screen.x - margin - skip.x, screen.y - margin - skip.y},
              {screen.x - margin, screen.y - margin}};
    return l;
}

ScreenRect LayoutBanner(glm::vec2 screen, BannerPosition position) {
    const float u = UnitScale(screen);
    const glm::vec2 size = glm::vec2(320.0f, 50.0f) * u;
    // The starting values mean top centre, and each case changes only the axis that differs. At
    // 1080x1920 a banner is 960x150, so Bottom puts it at x 60, y 1770. On a screen narrower than
    // 320 a centred x goes negative and both ends are cut off equally.
    float x = (screen.x - size.x) * 0.5f;
    float y = 0.0f;
    switch (position) {
        case BannerPosition::Top:
            break;
        case BannerPosition::Bottom:
            y = screen.y - size.y;
            break;
        case BannerPosition::TopLeft:
            x = 0.0f;
            break;
        case BannerPosition::TopRight:
            x = screen.x - size.x;
            break;
        case BannerPosition::BottomLeft:
            x = 0.0f;
            y = screen.y - size.y;
            break;
        case BannerPosition::BottomRight:
            x = screen.x - size.x;
            y = screen.y - size.y;
            break;
        case BannerPosition::Centre:
            y = (screen.y - size.y) * 0.5f;
            break;
    }
    return {{x, y}, glm::vec2(x, y) + size};
}

AdScreen::AdScreen(Engine& engine, HouseAdSettings houseAd)
    : engine_(engine), houseAd_(std::move(houseAd)) {}

// Art is defined only in this source file, so the delete has to be here, where the type is
// complete. If Prepare never ran, art_ is still null and nothing happens.
AdScreen::~AdScreen() {
    delete art_;
}

// Tells whether an ad lies over a point given with a bottom-left origin. A showing card takes the
// whole screen, whatever the point; otherwise only the display core's visible banners count.
bool AdScreen::Covers(const SimulationCore& display, const SimulationCore& video,
                      glm::vec2 point) const {
    if (display.showing() || video.showing())
        return true;
    const glm::vec2 screen = RenderSystem::ScreenSize(engine_);
    const glm::vec2 topLeft{point.x, screen.y - point.y};
    for (auto& b : display.Banners()) {
        if (b.visible && LayoutBanner(screen, b.position).Contains(topLeft))
            return true;
    }
    return false;
}

void AdScreen::HandleInput(SimulationCore& display, SimulationCore& video) {
    const Input& input = Input::Of(engine_);
    std::vector<glm::vec2> presses;
    // With touch support the mouse is not read at all, so a press that is reported both ways
    // counts once. Only touches that began this frame are taken, so a held finger does not click
    // again.
    if (input.touchSupported()) {
        for (auto& t : input.touches()) {
            if (t.phase == TouchPhase::Began)
                presses.push_back(t.position);
        }
    } else if (input.GetMouseButtonDown(0)) {
        presses.push_back(input.mousePosition());
    }
    if (presses.empty())
        return;
    const glm::vec2 screen = RenderSystem::ScreenSize(engine_);
    for (glm::vec2 p : presses) {
        glm::vec2 topLeft{p.x, screen.y - p.y};  // input points have a bottom-left origin
        // Looked up again for each press, since an earlier press in the same frame may have ended
        // the show.
        SimulationCore* showing = display.showing() ? &display : video.showing() ? &video : nullptr;
        if (showing) {
            // The card covers the screen: nothing under it takes the press.
            ShowView view = showing->CurrentShow();
            CardLayout l = LayoutCard(screen);
            // These conditions match the ones Draw uses for the two buttons, so a button that is
            // not shown cannot be pressed.
            if (view.canClose && l.close.Contains(topLeft))
                showing->ClickClose();
            if (view.rewarded && !view.canClose && l.skip.Contains(topLeft))
                showing->ClickSkip();
            continue;
        }
        for (auto& b : display.Banners()) {
            if (b.visible && LayoutBanner(screen, b.position).Contains(topLeft))
                display.ClickBanner(b.id);
        }
    }
}

// Gets the art and the font sizes ready for this screen size. With `all` set, one call requests
// every missing size; otherwise it requests one and returns. If each bake is done by the next
// call, five distinct sizes take five calls and the sixth records the screen as prepared.
void AdScreen::Prepare(glm::vec2 screen, bool all) {
    // Has to come before the early return, because Draw uses art_ right after this call.
    if (!art_)
        art_ = new Art(engine_);
    if (screen == preparedFor_)
        return;
    Font* font = art_->GetFont();
    if (!font) {
        // Without a font there is nothing to bake, so the size is recorded to keep later frames
        // from coming back here.
        preparedFor_ = screen;
        return;
    }
    // A size takes a few milliseconds. They bake on worker threads (Font::BakeAhead); where
    // there are none they bake on this one, one a frame while nothing shows, so that neither the
    // first frame nor the first card carries them all.
    const float u = UnitScale(screen);
    for (float size : kTextSizes) {
        // Must be the same rounding that Text applies, or the baked size would not be the one that
        // is drawn.
        const int px = Font::ClampPixelSize(size * u);
        if (font->HasFace(px))
            continue;
        font->BakeAhead(px, engine_.workers());
        if (!all)
            return;
    }
    // Reached only when no size made the loop return early. A change of screen size no longer
    // matches this value and starts the work again.
    preparedFor_ = screen;
}

void AdScreen::Draw(SimulationCore& display, SimulationCore& video) {
    // Without a renderer nothing would ever clear the overlay.
    if (!engine_.Get<RenderSystem>())
        return;
    const glm::vec2 screen = RenderSystem::ScreenSize(engine_);
    Overlay& overlay = Overlay::Of(engine_);
    const std::vector<BannerView> banners = display.Banners();
    // A hidden banner also counts here, so its text sizes are requested before it becomes visible.
    Prepare(screen, /*all=*/display.showing() || video.showing() || !banners.empty());
    const float u = UnitScale(screen);

    for (auto& b : banners) {
        if (!b.visible)
            continue;
        ScreenRect r = LayoutBanner(screen, b.position);
        Quad(overlay, nullptr, r, Color(0.08f, 0.10f, 0.22f, 1.0f), kBannerOrder);
        float h = r.max.y - r.min.y;
        // The banner's height sets both axes, which keeps the icon square: 50 units high, less 4
        // at each edge, leaves 42.
        ScreenRect icon{r.min + glm::vec2(4.0f * u), r.min + glm::vec2(h - 4.0f * u)};
        Quad(overlay, art_->icon.get(), icon, Color(1, 1, 1, 1), kBannerOrder);
        // Stops 22 units before the right edge, so the text stays clear of the "Ad" mark, which
        // starts at 20.
        ScreenRect text{{icon.max.x + 6.0f * u, r.min.y}, {r.max.x - 22.0f * u, r.max.y}};
        // Title and headline read as one line, joined by a spaced en dash.
        art_->Text(overlay, houseAd_.title + " \u2013 " + houseAd_.headline, text, kSmallText * u,
                   ui::TextAnchor::MiddleLeft, Color(1, 1, 1, 1), kBannerOrder, screen.y);
        ScreenRect mark{{r.max.x - 20.0f * u, r.min.y + 2.0f * u},
                        {r.max.x - 2.0f * u, r.min.y + 14.0f * u}};
        Quad(overlay, nullptr, mark, Color(0.95f, 0.75f, 0.1f, 1.0f), kBannerOrder);
        art_->Text(overlay, "Ad", mark, kMarkText * u, ui::TextAnchor::MiddleCenter,
                   Color(0, 0, 0, 1), kBannerOrder, screen.y);
    }

    // The same order of preference as in HandleInput; if they differed, presses would go to a card
    // other than the one on screen.
    SimulationCore* showing = display.showing() ? &display : video.showing() ? &video : nullptr;
    if (!showing)
        return;
    ShowView view = showing->CurrentShow();
    CardLayout l = LayoutCard(screen);
    Quad(overlay, nullptr, l.card, Color(0.02f, 0.02f, 0.05f, 0.94f), kCardOrder);
    const float iconSide = std::min(screen.x, screen.y) * 0.35f;
    glm::vec2 centre = screen * 0.5f;
    // Three quarters of the icon lie above the screen's middle, which leaves room for the texts
    // below. At 1080x1920 the side is 378, so it spans y 676.5 to 1054.5.
    ScreenRect icon{{centre.x - iconSide * 0.5f, centre.y - iconSide * 0.75f},
                    {centre.x + iconSide * 0.5f, centre.y + iconSide * 0.25f}};
    Quad(overlay, art_->icon.get(), icon, Color(1, 1, 1, 1), kCardOrder);
    ScreenRect title{{0, icon.max.y + 8.0f * u}, {screen.x, icon.max.y + 40.0f * u}};
    art_->Text(overlay, houseAd_.title, title, kTitleText * u, ui::TextAnchor::MiddleCenter,
               Color(1, 1, 1, 1), kCardOrder, screen.y);
    ScreenRect headline{{screen.x * 0.1f, title.max.y}, {screen.x * 0.9f, title.max.y + 30.0f * u}};
    art_->Text(overlay, houseAd_.headline, headline, kBodyText * u, ui::TextAnchor::UpperCenter,
               Color(0.85f, 0.85f, 0.9f, 1), kCardOrder, screen.y);

    // Rounded up, so 4.2 seconds reads as 5 and the count stays at 1 until the time has run out.
    const int secondsLeft = static_cast<int>(std::ceil(view.secondsLeft));
    // A closable ad without a reward gets an empty status, which Text skips.
    std::string status = view.canClose ? (view.rewarded ? "Reward earned" : "")
                                       : (view.rewarded ? "Reward in " : "Ad ends in ") +
                                             std::to_string(secondsLeft);
    ScreenRect statusRect{{12.0f * u, 12.0f * u}, {screen.x * 0.6f, 40.0f * u}};
    art_->Text(overlay, status, statusRect, kBodyText * u, ui::TextAnchor::MiddleLeft,
               Color(1, 1, 1, 1), kCardOrder, screen.y);
    if (view.testMode) {
        ScreenRect test{{12.0f * u, screen.y - 36.0f * u}, {screen.x * 0.5f, screen.y - 12.0f * u}};
        art_->Text(overlay, "Test ad", test, kSmallText * u, ui::TextAnchor::MiddleLeft,
                   Color(0.95f, 0.75f, 0.1f, 1), kCardOrder, screen.y);
    }
    // At most one of the two buttons is drawn. An ad without a reward that cannot be closed yet
    // shows neither, only its countdown.
    if (view.canClose) {
        Quad(overlay, nullptr, l.close, Color(1, 1, 1, 0.9f), kCardOrder);
        art_->Text(overlay, "X", Inset(l.close, 2.0f * u), kCloseText * u,
                   ui::TextAnchor::MiddleCenter, Color(0, 0, 0, 1), kCardOrder, screen.y);
    } else if (view.rewarded) {
        Quad(overlay, nullptr, l.skip, Color(1, 1, 1, 0.25f), kCardOrder);
        art_->Text(overlay, "Skip", l.skip, kBodyText * u, ui::TextAnchor::MiddleCenter,
                   Color(1, 1, 1, 1), kCardOrder, screen.y);
    }
}

}  // namespace sl::adsdk
