// The fading modes as timelines, frame by frame, on renderer and UI targets; restoring on
// disable; the time scale at enabling. Null backend: only the values over time matter here.
#include "BreakupWorld.h"

#include <cmath>
#include <functional>
#include <optional>

#include <engine/ui/Canvas.h>
#include <engine/ui/Image.h>
#include <engine/ui/Text.h>

namespace breakup::test {
namespace {

using FOM = flurrix::FOM;
constexpr double kTolerance = 1.5 * kFrame;

// Each call makes a new material, so tests can tell an original from a substitute by identity even
// when their values match. The resting alphas differ, 1.0 for the colour and 0.8 for the tint, so
// a fade that restored the wrong one is noticed.
std::shared_ptr<sl::Material> FadeMaterial() {
    auto m = std::make_shared<sl::Material>("Transparent");
    m->SetColor("_Color", {1.0f, 0.5f, 0.25f, 1.0f});
    m->SetColor("_TintColor", {0.2f, 0.4f, 0.6f, 0.8f});
    m->SetFloat("_Cutoff", 0.0f);
    return m;
}

// One value per frame after enabling, with the frame's game time since enabling.
struct Timeline {
    std::vector<double> t;
    std::vector<float> value;
    std::vector<bool> visible;

    // First time the value differs from its first sample, and first time it is within 1e-6 of `v`.
    std::optional<double> FirstChange() const {
        // Compares exactly with the first sample, so even the smallest fade step counts as a
        // change. A line that stays constant gives no value, which the tests use as proof that
        // nothing was animated.
        for (size_t k = 1; k < value.size(); ++k) {
            if (value[k] != value[0])
                return t[k];
        }
        return std::nullopt;
    }
    // Searching from a given index skips earlier matches: a fade that returns to its starting
    // value would otherwise be found at sample 0.
    std::optional<double> FirstAt(float v, size_t from = 0) const {
        for (size_t k = from; k < value.size(); ++k) {
            if (std::abs(value[k] - v) < 1e-6f)
                return t[k];
        }
        return std::nullopt;
    }
    std::optional<double> FirstIn(float low, float high, size_t from = 0) const {
        for (size_t k = from; k < value.size(); ++k) {
            if (value[k] >= low - 1e-6f && value[k] <= high + 1e-6f)
                return t[k];
        }
        return std::nullopt;
    }
    std::optional<double> FirstVisible(bool want, size_t from = 0) const {
        for (size_t k = from; k < visible.size(); ++k) {
            if (visible[k] == want)
                return t[k];
        }
        return std::nullopt;
    }
    // The slack of 1e-9 keeps a sample that rounding has put just below the wanted time. A time
    // past the end gives t.size(), and a search from there finds nothing.
    size_t IndexAt(double time) const {
        for (size_t k = 0; k < t.size(); ++k) {
            if (t[k] >= time - 1e-9)
                return k;
        }
        return t.size();
    }
};

Timeline Record(BreakupWorld& w, flurrix& fx, double seconds, const std::function<float()>& value,
                const std::function<bool()>& visible) {
    Timeline line;
    // Sample 0 is taken at the end of the enabling frame, and the times count from there. What the
    // effect does at once, such as hiding an in-mode target, is therefore already visible in it.
    w.EnableInFrame(fx);
    double start = w.engine.time().time();
    line.t.push_back(0.0);
    line.value.push_back(value());
    line.visible.push_back(visible());
    // Measured in game time, so the time scale has to be above 0 or the loop wouldn't end.
    while (w.engine.time().time() - start < seconds) {
        w.engine.RunFrame(kFrame);
        line.t.push_back(w.engine.time().time() - start);
        line.value.push_back(value());
        line.visible.push_back(visible());
    }
    return line;
}

// A renderer target's faded property: before the fade has taken its material, the shared one.
float ReadProperty(flurrix& fx, sl::MeshRenderer& r, const std::string& property) {
    // The list is empty, or its entry null, until the fade takes its material, so the shared one
    // supplies the resting value up to then. Entry 0 is read, which fits effects with a single
    // target.
    const sl::Material* m = !Working(&fx)._materials.empty() && Working(&fx)._materials[0]
                                ? Working(&fx)._materials[0].get()
                                : r.sharedMaterial().get();
    // The cutoff is a plain number, while the other properties are colours of which the fades
    // change the alpha.
    if (property == "_Cutoff")
        return m->GetFloat("_Cutoff");
    return m->GetColor(property).a;
}

struct RendererCase {
    FOM mode;
    const char* property;
    float endLow, endHigh;  // where the fade stops
    double start;           // first change of the property (or of visibility), s after enabling
    double end;             // the property reaches endValue (negative: it does not change)
    bool hiddenAtEnabling;  // the in group hides the target at once
    double shownAt;         // the renderer is switched on (negative: not in this run)
    double hiddenAt;        // the renderer is switched off (negative: not in this run)
    const char* what;
    // Last and with a default, so the table rows can leave it out; the long cutoff fade alone sets
    // it.
    float fadingDuration = 0.3f;
};

class RendererFade : public ::testing::TestWithParam<RendererCase> {};

TEST_P(RendererFade, FollowsTheModesTimeline) {
    const RendererCase& c = GetParam();
    BreakupWorld w;
    auto* cube = w.AddCube("Cube", {0, 0, 0}, FadeMaterial());
    flurrix* fx = w.AddEffect({&cube->object()}, [&](flurrix& f) {
        f.fadingMode = c.mode;
        f.fadingDuration = c.fadingDuration;
    });
    // The latest event in the table is the reappearance at 1.9 s, so 2.5 s also shows whether the
    // final state holds.
    Timeline line = Record(
        w, *fx, 2.5, [&] { return ReadProperty(*fx, *cube, c.property); },
        [&] { return cube->enabled(); });

    EXPECT_EQ(line.visible[0], !c.hiddenAtEnabling) << c.what;
    if (c.end >= 0) {
        auto first = line.FirstChange();
        ASSERT_TRUE(first) << c.what;
        EXPECT_NEAR(*first, c.start, kTolerance) << c.what << ": the fade starts";
        // The search starts at the first change because an in-fade ends at the resting value. The
        // colour alpha reads 1 before the fade has taken its material, and that sample would pass
        // for the end.
        auto end = line.FirstIn(c.endLow, c.endHigh, line.IndexAt(*first));
        ASSERT_TRUE(end) << c.what;
        EXPECT_NEAR(*end, c.end, kTolerance) << c.what << ": the fade ends";
        // The last sample is checked against the same range, which catches a fade that overshoots
        // later or is undone after it has ended.
        EXPECT_GE(line.value.back(), c.endLow - 1e-6f) << c.what << ": and stays";
        EXPECT_LE(line.value.back(), c.endHigh + 1e-6f) << c.what << ": and stays";
    } else {
        EXPECT_FALSE(line.FirstChange()) << c.what << ": the property is not animated";
    }
    if (c.hiddenAt >= 0) {
        auto hidden = line.FirstVisible(false);
        ASSERT_TRUE(hidden) << c.what;
        EXPECT_NEAR(*hidden, c.hiddenAt, kTolerance) << c.what;
    }
    if (c.shownAt >= 0) {
        // For a target that is hidden and shown again the search starts at the hiding time; from
        // sample 0 it would find the target visible before it was hidden.
        auto shown = line.FirstVisible(true, line.IndexAt(c.hiddenAt >= 0 ? c.hiddenAt : 0.0));
        ASSERT_TRUE(shown) << c.what;
        EXPECT_NEAR(*shown, c.shownAt, kTolerance) << c.what;
    }
}

// Defaults: fadingDelay 0.1, fadingDuration 0.3, outInDuration 1.8. One fade step a frame; the
// property reaches its end on the step where t reaches 1, 0.3 s after the first step.
INSTANTIATE_TEST_SUITE_P(
    Table, RendererFade,
    ::testing::Values(
        RendererCase{FOM::outInstantly, "_Color", 1, 1, 0, -1, false, -1, 0.1,
                     "hidden after the delay, no fade"},
        RendererCase{FOM::outByTransparencyTintColor, "_TintColor", 0, 0, 0.1, 0.4 - kFrame, false,
                     -1, -1, "tint alpha 0.8 to 0 over 0.3 s"},
        RendererCase{FOM::outByTransparencyColor, "_Color", 0, 0, 0.1, 0.4 - kFrame, false, -1, -1,
                     "colour alpha to 0 0.3 s after it starts at 0.1 s"},
        RendererCase{FOM::outByCutoff, "_Cutoff", 1, 1.01f, 0.1, 0.4 - kFrame, false, -1, -1,
                     "cutoff 0 up to 1 or more"},
        // Lerp(0, 1.01, t) reaches 1 at t = 0.990: with steps of 1/120 the fade stops at t =
        // 119/120, a step before a colour fade of the same length would.
        RendererCase{FOM::outByCutoff, "_Cutoff", 1.0f, 1.0099f, 0.1, 0.1 + 118 * kFrame, false, -1,
                     -1, "the cut-off fade ends at t = 0.990", 2.0f},
        RendererCase{FOM::inInstantly, "_Color", 1, 1, 0, -1, true, 0.1 + 0.3, -1,
                     "shown after delay plus duration"},
        RendererCase{FOM::inByTransparencyTintColor, "_TintColor", 0.8f, 0.8f, 0.1, 0.4 - kFrame,
                     true, 0.1, -1, "tint alpha 0 up to its 0.8"},
        RendererCase{FOM::inByTransparencyColor, "_Color", 1, 1, 0.1, 0.4 - kFrame, true, 0.1, -1,
                     "colour alpha 0 up to 1"},
        RendererCase{FOM::inByCutoff, "_Cutoff", 0, 0, 0.1, 0.4 - kFrame, true, 0.1, -1,
                     "cutoff 1.01 down to 0"},
        RendererCase{FOM::outInInstantly, "_Color", 1, 1, 0, -1, false, 0.1 + 1.8, 0.1,
                     "hidden, shown again 1.8 s later"},
        RendererCase{FOM::none, "_Color", 1, 1, 0, -1, false, -1, -1, "nothing is faded"}));

struct OutInCase {
    FOM mode;
    const char* property;
    float outInDuration;
    float low, high;  // the property's faded-out and visible values
    double outEnd;    // the out-phase reaches `low`
    double inStart;   // the in-phase's first step
    double inEnd;     // back at `high`
    const char* what;
};

class OutInFade : public ::testing::TestWithParam<OutInCase> {};

TEST_P(OutInFade, FadesOutPausesAndFadesIn) {
    const OutInCase& c = GetParam();
    BreakupWorld w;
    auto* cube = w.AddCube("Cube", {0, 0, 0}, FadeMaterial());
    flurrix* fx = w.AddEffect({&cube->object()}, [&](flurrix& f) {
        f.fadingMode = c.mode;
        f.outInDuration = c.outInDuration;
    });
    Timeline line = Record(
        w, *fx, 2.5, [&] { return ReadProperty(*fx, *cube, c.property); },
        [&] { return cube->enabled(); });
    // The low value differs from the resting one in all rows, so the first match is the end of the
    // out-phase and not the start of the line.
    auto outEnd = line.FirstAt(c.low);
    ASSERT_TRUE(outEnd) << c.what;
    EXPECT_NEAR(*outEnd, c.outEnd, kTolerance) << c.what;
    size_t k = line.IndexAt(*outEnd);
    // The first frame after the out-phase whose value has left `low`.
    std::optional<double> inStart;
    for (size_t j = k; j < line.value.size(); ++j) {
        // An exact comparison: during the pause the property has to stay at the low value to the
        // last bit, and the first deviation counts as the start of the in-phase.
        if (line.value[j] != c.low) {
            inStart = line.t[j];
            break;
        }
    }
    ASSERT_TRUE(inStart) << c.what;
    EXPECT_NEAR(*inStart, c.inStart, kTolerance) << c.what << ": the pause";
    // Searched from the start of the in-phase, since the high value is also what the line begins
    // with.
    auto inEnd = line.FirstAt(c.high, line.IndexAt(*inStart));
    ASSERT_TRUE(inEnd) << c.what;
    EXPECT_NEAR(*inEnd, c.inEnd, kTolerance) << c.what;
    EXPECT_TRUE(line.visible.back()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutInFade,
    ::testing::Values(
        // out 0.1-0.4 s, pause 1.8 - 2 x 0.3 = 1.2 s, in 1.6-1.9 s.
        OutInCase{FOM::outInByTransparencyColor, "_Color", 1.8f, 0, 1, 0.4 - kFrame, 1.6,
                  1.9 - kFrame, "defaults: 0.3 s out, 1.2 s pause, 0.3 s in"},
        OutInCase{FOM::outInByTransparencyTintColor, "_TintColor", 1.8f, 0, 0.8f, 0.4 - kFrame, 1.6,
                  1.9 - kFrame, "the same on the tint colour"},
        OutInCase{FOM::outInByCutoff, "_Cutoff", 1.8f, 1.01f, 0, 0.4 - kFrame, 1.6, 1.9 - kFrame,
                  "cut away, paused, back"},
        // 0.4 - 0.6 < 0: the pause lasts until the next frame.
        OutInCase{FOM::outInByTransparencyColor, "_Color", 0.4f, 0, 1, 0.4 - kFrame, 0.4 + kFrame,
                  0.7, "a negative pause: the in-phase starts on the next frame"},
        OutInCase{FOM::outInByTransparencyColor, "_Color", 0.6f, 0, 1, 0.4 - kFrame, 0.4 + kFrame,
                  0.7, "a pause of exactly 0 too"}));

// UI targets: images and texts fade their own colour, or warn for what they cannot do.
struct UiCase {
    FOM mode;
    bool text;
    const char* warning;  // the mode text of the expected warning, or null
    bool hiddenAtEnabling;
    // Looked at only when alphaEnd isn't negative; the zeros in the other rows have no effect.
    float endAlpha;
    double alphaEnd;  // the colour's alpha reaches endAlpha (negative: unchanged)
    bool visibleAtEnd;
    const char* what;
};

class UiFade : public ::testing::TestWithParam<UiCase> {};

TEST_P(UiFade, FadesTheComponentColourOrWarns) {
    const UiCase& c = GetParam();
    BreakupWorld w(sl::PlatformBackendKind::Null, 1920, 1080);
    sl::Object* canvasObject = w.engine.CreateObject("Canvas");
    canvasObject->AddComponent<sl::ui::Canvas>();
    sl::Object* target = w.engine.CreateObject("Badge", canvasObject);
    sl::ui::Graphic* graphic = nullptr;
    if (c.text) {
        auto* t = target->AddComponent<sl::ui::Text>();
        t->text = "Flurrix";
        graphic = t;
    } else {
        graphic = target->AddComponent<sl::ui::Image>();
    }
    // The alpha starts at full and red at 0.9, so the test can tell a fade of the alpha from one
    // that scales or replaces the whole colour.
    graphic->color = {0.9f, 0.8f, 0.7f, 1.0f};
    // Same order as in AddEffect, but under the canvas: the object stays inactive until the fields
    // are set, and the component is off when the object becomes active.
    sl::Object* holder = w.engine.CreateObject("EffectHolder", canvasObject);
    holder->SetActive(false);
    auto* fx = holder->AddComponent<flurrix>();
    fx->targetObject = {target};
    fx->disperseCamera = w.captureTemplate;
    fx->disperseParticle = w.particles;
    fx->fadingMode = c.mode;
    fx->SetEnabled(false);
    holder->SetActive(true);
    // The kind of target is settled on activation, before the effect is switched on for the first
    // time.
    EXPECT_EQ(Working(fx)._componentTypes[0],
              c.text ? flurrix::kTextTarget : flurrix::kImageTarget);

    // Opened before the recording starts, so a warning given in the enabling frame is caught as
    // well.
    sl::LogCapture log;
    // A UI target is faded through the component's own colour, so that is sampled here instead of
    // a material.
    Timeline line = Record(
        w, *fx, 2.2, [&] { return graphic->color.a; }, [&] { return graphic->enabled(); });
    EXPECT_EQ(line.visible[0], !c.hiddenAtEnabling) << c.what;
    EXPECT_EQ(line.visible.back(), c.visibleAtEnd) << c.what;
    if (c.alphaEnd >= 0) {
        auto first = line.FirstChange();
        ASSERT_TRUE(first) << c.what;
        // The first change comes after the default fadingDelay of 0.1 s, as on renderer targets.
        EXPECT_NEAR(*first, 0.1, kTolerance) << c.what;
        auto end = line.FirstAt(c.endAlpha, line.IndexAt(*first));
        ASSERT_TRUE(end) << c.what;
        EXPECT_NEAR(*end, c.alphaEnd, kTolerance) << c.what;
    } else {
        EXPECT_FALSE(line.FirstChange()) << c.what;
    }
    EXPECT_EQ(graphic->color.r, 0.9f) << "only the alpha is faded";
    if (c.warning) {
        // Out-in modes have just the instant variant for UI, the others also the colour one. The
        // inner quotes are part of the longer advice because the message puts quotes only around
        // the whole: it ends in use 'Instantly' or 'Color' modes.
        std::string advice =
            std::string(c.warning) == "out-in" ? "Instantly" : "Instantly' or 'Color";
        std::string line = std::string("Flurrix: 'Badge' is using the unsupported '") + c.warning +
                           "' fading mode. Instead use '" + advice + "' modes.";
        // Exactly one line for the run: a warning repeated on every fade step would be counted
        // many times.
        EXPECT_EQ(log.Count(line), 1) << c.what;
        bool atError = false;
        for (const auto& l : log.Lines())
            atError |= l.message == line && l.level == sl::LogLevel::Error;
        EXPECT_TRUE(atError) << "warnings go to the error log";
    } else {
        // A supported mode must not complain, so a warning that merely became unconditional would
        // fail here.
        EXPECT_FALSE(log.Contains("unsupported")) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UiFade,
    ::testing::Values(
        UiCase{FOM::outByTransparencyColor, false, nullptr, false, 0, 0.4 - kFrame, true,
               "image alpha to 0"},
        UiCase{FOM::outByTransparencyColor, true, nullptr, false, 0, 0.4 - kFrame, true,
               "text alpha to 0"},
        UiCase{FOM::inByTransparencyColor, false, nullptr, true, 1, 0.4 - kFrame, true,
               "image alpha 0 up to 1"},
        UiCase{FOM::outByTransparencyTintColor, false, "Tint Color", false, 0, -1, true,
               "unchanged, warned"},
        UiCase{FOM::outByCutoff, true, "Cutoff", false, 0, -1, true,
               "a text with a cut-off fade stays visible"},
        UiCase{FOM::inByTransparencyTintColor, true, "Tint Color", true, 0, -1, true,
               "shown at once, warned"},
        UiCase{FOM::inByCutoff, false, "Cutoff", true, 0, -1, true, "shown at once, warned"},
        UiCase{FOM::outInByTransparencyColor, false, "out-in", false, 0, -1, true, "shown, warned"},
        UiCase{FOM::outInByTransparencyTintColor, true, "out-in", false, 0, -1, true,
               "shown, warned"},
        UiCase{FOM::outInByCutoff, true, "out-in", false, 0, -1, true, "shown, warned"},
        UiCase{FOM::outInstantly, true, nullptr, false, 0, -1, false, "hidden"},
        UiCase{FOM::inInstantly, false, nullptr, true, 0, -1, true, "shown after 0.4 s"},
        UiCase{FOM::outInInstantly, false, nullptr, false, 0, -1, true, "hidden and shown again"}));

// Disabling in the middle of a fade (0.25 s after enabling) puts the resting state back.
struct RestoreCase {
    FOM mode;
    bool visible;          // the renderer after disabling
    const char* property;  // checked property, or null
    float value;           // its value after disabling (NaN: whatever the fade had reached)
    bool originalPutBack;  // the renderer's shared material is materialOriginal
    const char* what;
};

class RestoreOnDisable : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreOnDisable, PutsTheTargetBackInItsRestingState) {
    const RestoreCase& c = GetParam();
    BreakupWorld w;
    // Both materials have the same values but are separate objects, so the check on the shared
    // material below compares identity and can't be satisfied by a look-alike.
    auto everyday = FadeMaterial();
    auto substitute = FadeMaterial();
    substitute->name = "substitute";
    auto* cube = w.AddCube("Cube", {0, 0, 0}, everyday);
    flurrix* fx = w.AddEffect({&cube->object()}, [&](flurrix& f) {
        f.fadingMode = c.mode;
        // One substitute and one original for the single target: with matching counts the effect
        // swaps materials and can put the original back.
        f.materialSubstitute = {substitute};
        f.materialOriginal = {everyday};
    });
    w.EnableInFrame(*fx);
    // The fade runs from 0.1 to 0.4 s by default, so 0.25 s is about halfway: the property has
    // left its resting value but hasn't reached the end.
    w.Run(0.25);
    // Holding a shared pointer keeps the faded material readable after the effect has given the
    // renderer its original back.
    std::shared_ptr<sl::Material> faded =
        Working(fx)._materials.empty() ? nullptr : Working(fx)._materials[0];
    // Taken before disabling, since an out-in mode is expected to stay at exactly this value.
    float midFade = faded && c.property
                        ? (std::string(c.property) == "_Cutoff" ? faded->GetFloat("_Cutoff")
                                                                : faded->GetColor(c.property).a)
                        : 0.0f;
    fx->SetEnabled(false);

    EXPECT_EQ(cube->enabled(), c.visible) << c.what;
    if (c.property) {
        ASSERT_TRUE(faded) << c.what;
        float now = std::string(c.property) == "_Cutoff" ? faded->GetFloat("_Cutoff")
                                                         : faded->GetColor(c.property).a;
        // NaN has to be recognised with isnan, because it doesn't compare equal even to itself.
        float want = std::isnan(c.value) ? midFade : c.value;
        EXPECT_FLOAT_EQ(now, want) << c.what;
        // Red must still be that of a fresh material, so restoring may not replace the colour as a
        // whole with a wrong one.
        if (std::string(c.property) != "_Cutoff") {
            EXPECT_FLOAT_EQ(faded->GetColor(c.property).r, FadeMaterial()->GetColor(c.property).r)
                << c.what;
        }
    }
    EXPECT_EQ(cube->sharedMaterial() == everyday, c.originalPutBack) << c.what;
    // Nothing runs on afterwards.
    float before = faded && c.property ? faded->GetColor("_Color").a : 0.0f;
    // This takes the time to 0.55 s, past the end a single fade would have had at 0.4 s, so a
    // routine that survived the disabling would have moved the alpha by now.
    w.Run(0.3);
    if (faded && c.property) {
        EXPECT_EQ(faded->GetColor("_Color").a, before) << c.what;
    }
}

// A marker no property can reach; 0 and 1 wouldn't do, as both are resting values in this table.
const float kMidFade = std::nanf("");

INSTANTIATE_TEST_SUITE_P(
    Table, RestoreOnDisable,
    ::testing::Values(
        RestoreCase{FOM::none, true, nullptr, 0, true,
                    "nothing to restore; the material condition still puts it back"},
        RestoreCase{FOM::outInstantly, true, nullptr, 0, false,
                    "shown again; instant modes keep their material"},
        RestoreCase{FOM::outByTransparencyTintColor, true, "_TintColor", 0.8f, true,
                    "the recorded tint colour"},
        RestoreCase{FOM::outByTransparencyColor, true, "_Color", 1.0f, true, "the recorded colour"},
        RestoreCase{FOM::outByCutoff, true, "_Cutoff", 0.0f, true, "cutoff back to 0"},
        RestoreCase{FOM::inInstantly, false, nullptr, 0, false, "hidden again"},
        RestoreCase{FOM::inByTransparencyTintColor, false, nullptr, 0, true, "hidden again"},
        RestoreCase{FOM::inByTransparencyColor, false, nullptr, 0, true, "hidden again"},
        RestoreCase{FOM::inByCutoff, false, nullptr, 0, true, "hidden again"},
        RestoreCase{FOM::outInInstantly, false, nullptr, 0, true,
                    "out-in: left as it is (hidden mid-run)"},
        RestoreCase{FOM::outInByTransparencyColor, true, "_Color", kMidFade, true,
                    "out-in: left mid-fade"},
        RestoreCase{FOM::outInByTransparencyTintColor, true, "_TintColor", kMidFade, true,
                    "out-in: left mid-fade"},
        RestoreCase{FOM::outInByCutoff, true, "_Cutoff", kMidFade, true, "out-in: left mid-fade"}));

struct UiRestoreCase {
    FOM mode;
    bool visible;
    // The alpha expected after disabling. It is 1 in all rows, either because the recorded colour
    // was put back or because the mode didn't touch it.
    float alpha;
    const char* what;
};

class UiRestoreOnDisable : public ::testing::TestWithParam<UiRestoreCase> {};

TEST_P(UiRestoreOnDisable, PutsTheUiTargetBack) {
    const UiRestoreCase& c = GetParam();
    BreakupWorld w(sl::PlatformBackendKind::Null, 1920, 1080);
    sl::Object* canvasObject = w.engine.CreateObject("Canvas");
    canvasObject->AddComponent<sl::ui::Canvas>();
    sl::Object* target = w.engine.CreateObject("Badge", canvasObject);
    auto* image = target->AddComponent<sl::ui::Image>();
    image->color = {0.9f, 0.8f, 0.7f, 1.0f};
    sl::Object* holder = w.engine.CreateObject("EffectHolder", canvasObject);
    holder->SetActive(false);
    auto* fx = holder->AddComponent<flurrix>();
    fx->targetObject = {target};
    fx->disperseCamera = w.captureTemplate;
    fx->disperseParticle = w.particles;
    fx->fadingMode = c.mode;
    fx->SetEnabled(false);
    holder->SetActive(true);
    w.EnableInFrame(*fx);
    // Again the middle of the default fade, where a colour fade has the alpha somewhere between 0
    // and 1. Finding it at 1 afterwards means that it was restored.
    w.Run(0.25);
    fx->SetEnabled(false);
    EXPECT_EQ(image->enabled(), c.visible) << c.what;
    EXPECT_FLOAT_EQ(image->color.a, c.alpha) << c.what;
    EXPECT_FLOAT_EQ(image->color.r, 0.9f) << c.what;
}

// The last two rows differ on purpose: both modes are unsupported on UI and show the target at
// once, but disabling hides it again for the cutoff mode and leaves it visible for the tint mode.
INSTANTIATE_TEST_SUITE_P(
    Table, UiRestoreOnDisable,
    ::testing::Values(
        UiRestoreCase{FOM::outByTransparencyColor, true, 1.0f, "the recorded colour"},
        UiRestoreCase{FOM::inByTransparencyColor, false, 1.0f, "hidden, with the recorded colour"},
        UiRestoreCase{FOM::outInstantly, true, 1.0f, "shown"},
        UiRestoreCase{FOM::inInstantly, false, 1.0f, "hidden"},
        UiRestoreCase{FOM::inByCutoff, false, 1.0f, "hidden (it was shown at once)"},
        UiRestoreCase{FOM::inByTransparencyTintColor, true, 1.0f, "UI: nothing to undo"}));

TEST(Restore, DisablingBeforeTheFadeStartsLeavesTheTargetAlone) {
    BreakupWorld w;
    auto material = FadeMaterial();
    auto* cube = w.AddCube("Cube", {0, 0, 0}, material);
    flurrix* fx = w.AddEffect({&cube->object()}, [](flurrix& f) {
        f.fadingMode = FOM::outByTransparencyColor;
        // With a delay of 1 s the effect is disabled at 0.2 s, while it is still waiting and
        // hasn't taken over the material.
        f.fadingDelay = 1.0f;
    });
    w.EnableInFrame(*fx);
    w.Run(0.2);
    fx->SetEnabled(false);
    EXPECT_TRUE(cube->enabled());
    // The renderer still has the very same material object, so no copy was made for a fade that
    // didn't begin.
    EXPECT_EQ(cube->sharedMaterial(), material);
    EXPECT_FLOAT_EQ(material->GetColor("_Color").a, 1.0f);
    EXPECT_FALSE(Working(fx)._fadeStarted[0]);
}

TEST(TimeScale, EnablingWhilePausedRunsAtAHundredthUntilFiveHundredthsOfGameTime) {
    BreakupWorld w;
    auto* cube = w.AddCube("Cube", {0, 0, 0}, FadeMaterial());
    flurrix* fx = w.AddEffect({&cube->object()}, [](flurrix& f) { f.fadingMode = FOM::none; });
    w.engine.time().SetTimeScale(0.0f);
    w.EnableInFrame(*fx);
    double enabledAt = w.engine.time().realTime();
    // The routines wait in game time, which stands still at scale 0. The effect raises the scale
    // to 0.01 so that they can go on, and remembers the 0 it found.
    EXPECT_FLOAT_EQ(w.engine.time().timeScale(), 0.01f);
    EXPECT_FLOAT_EQ(Working(fx)._orgTimeScale, 0.0f);
    // 0.05 s of game time at 0.01 is 5 s of real time.
    double restoredAt = -1;
    // Counted in real time, as game time advances by just 0.06 s in these 6 s.
    while (w.engine.time().realTime() - enabledAt < 6.0) {
        w.engine.RunFrame(kFrame);
        // Keeps the first frame on which the pause is back; later frames at scale 0 mustn't move
        // the result.
        if (restoredAt < 0 && w.engine.time().timeScale() == 0.0f)
            restoredAt = w.engine.time().realTime() - enabledAt;
    }
    EXPECT_NEAR(restoredAt, 5.0, 2 * kFrame);

    // A later run while playing leaves the time scale alone.
    w.engine.time().SetTimeScale(1.0f);
    // Switched off first, because enabling a component that is already on wouldn't start a new
    // run.
    fx->SetEnabled(false);
    w.EnableInFrame(*fx);
    w.Run(0.2);
    EXPECT_FLOAT_EQ(w.engine.time().timeScale(), 1.0f);
}

TEST(TimeScale, DisablingBeforeTheRestorePutsThePauseBackAtOnce) {
    BreakupWorld w;
    auto* cube = w.AddCube("Cube", {0, 0, 0}, FadeMaterial());
    flurrix* fx = w.AddEffect({&cube->object()});
    w.engine.time().SetTimeScale(0.0f);
    w.EnableInFrame(*fx);
    // One real second at 0.01 is 0.01 s of game time, well short of the 0.05 s after which the
    // effect would restore the scale by itself.
    w.Run(1.0);
    ASSERT_FLOAT_EQ(w.engine.time().timeScale(), 0.01f);
    fx->SetEnabled(false);
    EXPECT_FLOAT_EQ(w.engine.time().timeScale(), 0.0f)
        << "the game stays paused, not crawling at 0.01";
}

TEST(Modes, NoneRunsNoFadeAndKeepsTheGroupOfTheModeBefore) {
    BreakupWorld w;
    auto* cube = w.AddCube("Cube", {0, 0, 0}, FadeMaterial());
    flurrix* fx =
        w.AddEffect({&cube->object()}, [](flurrix& f) { f.fadingMode = FOM::inByCutoff; });
    w.EnableInFrame(*fx);
    // An in mode gives group 1. Changing to none afterwards must leave this number as it is, which
    // the second check confirms.
    EXPECT_EQ(Working(fx)._FOMifGroup, 1);
    fx->SetEnabled(false);
    fx->fadingMode = FOM::none;
    // Emptied by hand, since the first run may have left a list behind; if it is still empty after
    // the second run, that run made none.
    Working(fx)._materials.clear();
    w.EnableInFrame(*fx);
    EXPECT_EQ(Working(fx)._FOMifGroup, 1);
    EXPECT_TRUE(Working(fx)._materials.empty()) << "no material list is made";
    w.Run(0.5);
    EXPECT_TRUE(Working(fx)._materials.empty());
}

TEST(Modes, GroupsOfEveryMode) {
    // Indexed by the numeric value of the mode: -1 for none at 0, then four modes each for groups
    // 0, 1 and 2. Reordering the enum would break this table.
    const int groups[] = {-1, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
    for (int m = 0; m <= 12; ++m)
        EXPECT_EQ(flurrix::GroupOf(static_cast<FOM>(m)), groups[m]) << "mode " << m;
}

TEST(Materials, SubstitutesNeedOneEntryPerTarget) {
    BreakupWorld w;
    auto everydayA = FadeMaterial(), everydayB = FadeMaterial(), substitute = FadeMaterial();
    auto* a = w.AddCube("A", {-1, 0, 0}, everydayA);
    auto* b = w.AddCube("B", {1, 0, 0}, everydayB);
    flurrix* fx = w.AddEffect({&a->object(), &b->object()}, [&](flurrix& f) {
        f.fadingMode = FOM::inByTransparencyColor;
        f.materialSubstitute = {substitute};  // one entry for two targets
        f.materialOriginal = {everydayA, everydayB};
    });
    w.EnableInFrame(*fx);
    w.Run(0.2);
    EXPECT_NE(Working(fx)._materials[0]->name.rfind("substitute", 0), 0u);
    // The count has to match the targets for the list as a whole. One entry for two targets turns
    // the swap off for both, also for the first, which would have had a substitute.
    EXPECT_EQ(Working(fx)._materialChangeCondition, (std::vector<bool>{false, false}));
    // 0.7 s in total, beyond the end of the fade at 0.4 s, the moment at which an original would
    // be put back.
    w.Run(0.5);
    EXPECT_TRUE(a->hasOwnMaterial()) << "no original is put back at the end of the fade";
    fx->SetEnabled(false);
    EXPECT_TRUE(a->hasOwnMaterial()) << "nor on disabling";
}

TEST(Materials, AnInFadeUsesTheSubstituteAndPutsTheOriginalBack) {
    BreakupWorld w;
    auto everyday = FadeMaterial();
    auto substitute = FadeMaterial();
    substitute->name = "substitute";
    // The substitute's tint alpha of 0.6 differs from the 0.8 of the everyday material, so the
    // recorded value shows which of the two the fade takes as its goal.
    substitute->SetColor("_TintColor", {0.2f, 0.4f, 0.6f, 0.6f});
    auto* cube = w.AddCube("Cube", {0, 0, 0}, everyday);
    flurrix* fx = w.AddEffect({&cube->object()}, [&](flurrix& f) {
        f.fadingMode = FOM::inByTransparencyTintColor;
        f.materialSubstitute = {substitute};
        f.materialOriginal = {everyday};
    });
    w.EnableInFrame(*fx);
    // In the middle of the fade, while the copy of the substitute is on the renderer; the run
    // below goes to 0.5 s, past its end.
    w.Run(0.2);
    ASSERT_TRUE(Working(fx)._materials[0]);
    EXPECT_NE(Working(fx)._materials[0], substitute);
    // rfind with position 0 returns 0 just when the name begins with the word, so a suffix added
    // to the copy's name does no harm.
    EXPECT_EQ(Working(fx)._materials[0]->name.rfind("substitute", 0), 0u)
        << "a copy of the substitute is faded";
    EXPECT_FLOAT_EQ(substitute->GetColor("_TintColor").a, 0.6f)
        << "the substitute asset itself is untouched";
    EXPECT_FLOAT_EQ(Working(fx)._orgColorAlpha[0], 0.6f);
    w.Run(0.3);
    EXPECT_EQ(cube->sharedMaterial(), everyday) << "the original is put back after the fade";
    EXPECT_FALSE(cube->hasOwnMaterial());
}

TEST(Stagger, TheSecondTargetStartsHalfASecondLaterAndOnlyItReleasesTheCapture) {
    BreakupWorld w;
    auto* a = w.AddCube("A", {-1, 0, 0}, FadeMaterial());
    auto* b = w.AddCube("B", {1, 0, 0}, FadeMaterial());
    flurrix* fx = w.AddEffect({&a->object(), &b->object()}, [](flurrix& f) {
        f.fadingMode = FOM::outInstantly;
        f.executionInterval = 0.5f;
        f.destroyDelay = 1.0f;
        f.reinstantiate = true;
    });
    // The recorded value is 1 while the capture exists and 0 once it is released, and the
    // visibility is that of the second cube.
    Timeline line = Record(
        w, *fx, 2.0, [&] { return Working(fx)._screenCapture1 ? 1.0f : 0.0f; },
        [&] { return b->enabled(); });
    auto aHidden = [&] { return !a->enabled(); };
    EXPECT_TRUE(aHidden());
    auto bHidden = line.FirstVisible(false);
    ASSERT_TRUE(bHidden);
    EXPECT_NEAR(*bHidden, 0.1 + 0.5, kTolerance) << "the second fade begins 0.5 s after the first";
    // Only the last target's tint waits destroyDelay (from its start at 0.5 s) and lets go of the
    // capture.
    auto released = line.FirstAt(0.0f);
    ASSERT_TRUE(released);
    // The second target starts at 0.5 s, tints a frame later and then waits 1 s, which makes 1.517
    // s. Had the first target released the capture, it would have gone at about 1.02 s, far
    // outside the tolerance.
    EXPECT_NEAR(*released, 0.5 + kFrame + 1.0, 2 * kFrame);
}

TEST(Stagger, ATargetWithoutParticlesIsStillFaded) {
    BreakupWorld w;
    auto* a = w.AddCube("A", {0, 0, 0}, FadeMaterial());
    flurrix* fx = w.AddEffect({&a->object()}, [](flurrix& f) {
        f.fadingMode = FOM::outByTransparencyColor;
        // A limit of 0 means that no working copy is made for this target, so the fade mustn't
        // depend on one.
        f.maxParticles = {0};
    });
    w.EnableInFrame(*fx);
    // By 0.5 s a fade from 0.1 to 0.4 s is over, so the alpha has to be at 0 already.
    w.Run(0.5);
    EXPECT_FALSE(Working(fx)._PS_clones[0]);
    ASSERT_TRUE(Working(fx)._materials[0]);
    EXPECT_FLOAT_EQ(Working(fx)._materials[0]->GetColor("_Color").a, 0.0f);
}

TEST(Animator, InModesSwitchItOnTheFadeDurationMinusTheDelayAfterTheFade) {
    // The two delays lie on either side of the fade duration of 0.3 s, so the wait of duration
    // minus delay is positive once (0.2 s) and negative once (-0.2 s).
    for (float delay : {0.1f, 0.5f}) {
        BreakupWorld w;
        auto* cube = w.AddCube("Cube", {0, 0, 0}, FadeMaterial());
        auto* anim = cube->object().AddComponent<TargetAnimation>();
        flurrix* fx = w.AddEffect({&cube->object()}, [&](flurrix& f) {
            f.fadingMode = FOM::inByTransparencyColor;
            f.animator = anim;
            f.fadingDelay = delay;
        });
        // The animator's switch is recorded as the value; visibility plays no part here, so its
        // function is a constant.
        Timeline line = Record(
            w, *fx, 1.5, [&] { return anim->enabled() ? 1.0f : 0.0f; }, [] { return true; });
        EXPECT_EQ(line.value[0], 0.0f) << "switched off while the effect runs";
        auto on = line.FirstAt(1.0f);
        ASSERT_TRUE(on);
        // The last fade step, then the frame on which the fade finds itself done.
        double fadeDone = delay + 0.3 - kFrame + kFrame;
        // (0.3 - delay) after that, or the next frame when the difference is negative.
        double expected = delay <= 0.3f ? fadeDone + (0.3 - delay) : fadeDone + kFrame;
        // With a delay of 0.1 s the fade is done at 0.4 s and the animator comes on at 0.6 s. With
        // 0.5 s it is done at 0.8 s, the negative wait lasts one frame, and the animator comes on
        // at 0.817 s.
        EXPECT_NEAR(*on, expected, kTolerance) << "delay " << delay;
    }
}

TEST(Annihilate, ReleasesOnlyWhatIsLeftAndANewRunMakesItAgain) {
    BreakupWorld w;
    auto* cube = w.AddCube("Cube", {0, 0, 0}, FadeMaterial());
    flurrix* fx = w.AddEffect({&cube->object()}, [](flurrix& f) {
        f.destroyOnDisable = true;
        // A see-through target needs a second capture, so the test covers the release of both
        // images and of the render texture.
        f.transparentTarget = true;
    });
    w.EnableInFrame(*fx);
    sl::Object* copy = Working(fx)._PS_clones[0].get();
    ASSERT_TRUE(copy);
    fx->Annihilate();
    // Releasing must be repeatable: the second call finds the captures and the texture already
    // gone.
    fx->Annihilate();
    EXPECT_FALSE(Working(fx)._screenCapture1);
    EXPECT_FALSE(Working(fx)._screenCapture2);
    EXPECT_FALSE(Working(fx)._renderTexture);
    fx->SetEnabled(false);  // a third time, from disabling
    // The frame lets the destruction take effect before the handle to the copy is tested.
    w.engine.RunFrame(kFrame);
    EXPECT_FALSE(Working(fx)._PS_clones[0]) << "the kept copy is destroyed";
    w.EnableInFrame(*fx);
    EXPECT_TRUE(Working(fx)._screenCapture1 && Working(fx)._screenCapture2 &&
                Working(fx)._renderTexture)
        << "remade by the next capture";
    ASSERT_TRUE(Working(fx)._PS_clones[0]) << "and a new copy";
    // With destroyOnDisable the effect destroys the copy itself when it is disabled. A running
    // self-destruct could take it away earlier, so it has to stay off.
    EXPECT_FALSE(Working(fx)._PS_clones[0]->GetComponent<selfDestroy>()->enabled())
        << "with destroyOnDisable the copy gets no self-destruct delay";
    // Kept as a handle of its own, because the effect that holds the other one is destroyed next.
    // It turns false when the camera copy dies.
    sl::Handle<sl::Object> camera = Working(fx)._disperseCameraClone;
    ASSERT_TRUE(camera);
    w.engine.Destroy(&fx->object());
    w.engine.RunFrame(kFrame);
    EXPECT_FALSE(camera) << "destroying the effect takes its camera copy along";
}

}  // namespace
}  // namespace breakup::test
