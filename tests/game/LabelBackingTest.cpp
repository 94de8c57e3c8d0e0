// The plate behind HUD labels keeps each label's measured width between frames; whatever changes
// what a label reads or how big it is drawn must change the plate as a fresh measure would.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/ui/Font.h>
#include <engine/ui/Text.h>
#include <game/LabelBacking.h>
#include <tests/support/Registration.h>

namespace sl::test {
namespace {

// One plate lives through the whole table and is asked again after each change, while a second
// plate, made for that step alone, gives the width to match.
TEST(LabelBacking, KeptWidthsFollowEveryChangeOfTheLabels) {
    SetLogPrinting(false);
    Engine engine{test::WithModules()};
    Object* plate = engine.CreateObject("Plate");
    auto* backing = plate->AddComponent<game::LabelBacking>();
    auto* clock = engine.CreateObject("Clock", plate)->AddComponent<ui::Text>();
    auto* limit = engine.CreateObject("Limit", plate)->AddComponent<ui::Text>();
    clock->text = "0:12.34";
    clock->fontSize = 40;
    limit->text = "limit 0:25.00";
    limit->fontSize = 20;
    backing->labels = {clock, limit};
    // The font may be missing on this machine. The font step then changes nothing and its
    // comparison still holds.
    auto other = Font::FromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");

    // Measured from scratch by a plate of its own, with nothing kept.
    auto fresh = [&](float scale) {
        Object* o = engine.CreateObject("Fresh");
        auto* b = o->AddComponent<game::LabelBacking>();
        b->labels = backing->labels;
        const float w = b->FittedWidth(scale);
        engine.Destroy(o);
        return w;
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
        // A step that names no scale is measured at 1, so "both back" also takes the plate from
        // 1.5 down to 1.
        float scale = 1.0f;
    };
    // The changes add up, so their order matters: the limit is still hidden when the clock is
    // emptied, which leaves no text to measure until "both back" restores the two. The first entry
    // changes nothing and gives the plate a width to keep.
    const std::vector<Change> changes = {
        {"nothing", [] {}},
        {"the clock ticks to wider digits", [&] { clock->text = "0:48.08"; }},
        {"the clock runs past a minute", [&] { clock->text = "10:48.08"; }},
        {"the limit grows wider than the clock", [&] { limit->fontSize = 60; }},
        {"the screen grows", [] {}, 1.5f},
        {"the limit line is hidden", [&] { limit->object().SetActive(false); }, 1.5f},
        {"the clock is emptied", [&] { clock->text.clear(); }, 1.5f},
        {"both back",
         [&] {
             clock->text = "0:01.00";
             limit->object().SetActive(true);
         }},
        {"another font",
         [&] {
             if (other)
                 limit->font = other.value();
         }},
        {"the clock is switched off", [&] { clock->SetEnabled(false); }},
    };
    for (const Change& c : changes) {
        c.apply();
        const float kept = backing->FittedWidth(c.scale);
        EXPECT_FLOAT_EQ(kept, fresh(c.scale)) << c.what;
        // With no change in between, a second call must give the same width as the first.
        EXPECT_FLOAT_EQ(backing->FittedWidth(c.scale), kept) << c.what << ", asked again";
    }
    // The last change switched the clock off, so hiding the limit leaves no label showing and the
    // width must be exactly 0, with no margin left over.
    limit->object().SetActive(false);
    EXPECT_EQ(backing->FittedWidth(1.0f), 0.0f) << "nothing left to back";
}

}  // namespace
}  // namespace sl::test
