/*
 * Drives UI controls the way content and players do. Entries that name a target object, a
 * component type and a handler are read into a control's field through the registered types, and a
 * tap or a value change then calls the handler, which records what arrived. Reading resolves the
 * target's path in the running engine, so the object has to exist before the entry is set. The
 * last tests press controls from code and expect either the effect of a tap or an error saying why
 * a player could not have done it.
 */
#include <tests/support/Registration.h>
#include "UiFixture.h"

#include <functional>

#include <engine/core/TypeRegistry.h>
#include <engine/ui/Slider.h>
#include <engine/ui/Toggle.h>
#include <engine/ui/UiCall.h>

namespace sl::test {

// A game-side component whose handlers UI entries call by name.
struct UiReceiver : Component {
    int pauses = 0;
    // Starts at a value no test passes, so a handler that was never called can be told from one
    // called with 0.
    int level = -1;
    // Lists instead of a last value, so that the number and the order of the calls show as well.
    std::vector<bool> toggles;
    std::vector<float> values;
    void PauseButton() { ++pauses; }
    void PlayLevel(int i) { level = i; }
    void OnOff(bool on) { toggles.push_back(on); }
    void Slide(float v) { values.push_back(v); }
    // Destroys the object this component sits on, which lets a test remove a button while its own
    // click is still being handled.
    void Vanish() { engine().Destroy(&object()); }
};

}  // namespace sl::test

// Handlers are found by the strings given here. The four besides Vanish differ in what they take:
// nothing, an int, a bool or a float, and an entry's argument is checked against that.
SL_REGISTER_COMPONENT(sl::test::UiReceiver, "UiReceiver") {
    using sl::test::UiReceiver;
    type.Handler("PauseButton", &UiReceiver::PauseButton);
    type.Handler("PlayLevel", &UiReceiver::PlayLevel);
    type.Handler("OnOff", &UiReceiver::OnOff);
    type.Handler("Slide", &UiReceiver::Slide);
    type.Handler("Vanish", &UiReceiver::Vanish);
}

// Puts the component among the types an engine knows. Entries that name a type missing there are
// refused as an unknown component type.
SL_TEST_REGISTRATION(registry.Add<sl::test::UiReceiver>());

namespace sl::test {
namespace {

// Resolves object paths the way a scene load does.
struct PathContext final : FieldContext {
    explicit PathContext(Engine& e) : engine(e) {}
    Result<Object*> ResolveObject(const Value& v) override {
        // Searches inactive objects too, so an entry may point at something that is hidden when
        // the content loads.
        Object* o = engine.FindIncludingInactive(v.asString());
        if (!o)
            return Error{"no object '" + v.asString() + "'"};
        return o;
    }
    // Always fails: the fields set in these tests refer to objects and plain values, not to
    // assets.
    Result<std::shared_ptr<Asset>> LoadAsset(std::type_index, const Value&) override {
        return Error{"no assets"};
    }
    const TypeRegistry* types() const override { return &engine.types(); }
    // A reference, so a context must not outlive its engine. The tests create it on the stack just
    // for the reading.
    Engine& engine;
};

// Builds an entry without an argument. Tests that need one, or a wrong key, add it to the returned
// table.
Value Entry(const char* target, const char* component, const char* handler) {
    Value t = Value::Table{};
    t.Set("target", target);
    t.Set("component", component);
    t.Set("handler", handler);
    return t;
}

struct PressAndCallTest : UiFixture {
    PressAndCallTest() {
        canvas = MakeCanvas();
        // The entries below reach this object by its name, so the two have to stay the same.
        manager = engine.CreateObject("GameManager");
        receiver = manager->AddComponent<UiReceiver>();
    }
    // Sets a registered field from a content value, as a scene file would.
    Status SetField(Component& c, const char* field, const Value& v) {
        // The parameter is a base reference, and typeid gives the type of the actual object behind
        // it. A button passed as a Component is therefore looked up as a button, with a button's
        // fields.
        const ComponentType* type = Engine::Current().types().Find(typeid(c));
        const FieldInfo* f = type ? type->FindField(field) : nullptr;
        if (!f)
            return Error{"no field"};
        PathContext ctx(engine);
        return f->read(c, v, ctx);
    }
    ui::Canvas* canvas = nullptr;
    Object* manager = nullptr;
    UiReceiver* receiver = nullptr;
    // Counted by the listener that MakeButton attaches in code, apart from the calls made through
    // content entries.
    int clicks = 0;
};

// A control without a target graphic shows its looks on the first graphic of its object, which it
// keeps between layouts. After each change it must be the one found from scratch.
TEST_F(PressAndCallTest, AControlsKeptGraphicFollowsEveryChangeOfItsObject) {
    Object* o = MakeElement(&canvas->object(), "Control", {0, 0}, {100, 40});
    auto* control = o->AddComponent<ui::Button>();
    ui::Image* image = nullptr;
    ui::Text* text = nullptr;
    // A child object with a graphic of its own. The control must not pick it up by itself, only
    // once it is set as the target.
    Object* elsewhere = MakeElement(o, "Elsewhere", {0, 0}, {10, 10});
    ui::Image* other = elsewhere->AddComponent<ui::Image>();
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on each other: once the image is gone the text is the first graphic, and
    // once the text is gone none is left. The text is destroyed while its object is hidden, so the
    // change must be noticed without the object being active.
    const Step steps[] = {
        {"no graphic yet", [] {}},
        {"an image added", [&] { image = o->AddComponent<ui::Image>(); }},
        {"a text added after it", [&] { text = o->AddComponent<ui::Text>(); }},
        {"the image switched off", [&] { image->SetEnabled(false); }},
        {"the image destroyed", [&] { engine.Destroy(image); }},
        {"a frame later", [&] { engine.RunFrame(1.0 / 60); }},
        {"a target on another object", [&] { control->targetGraphic = other; }},
        {"the target cleared", [&] { control->targetGraphic = {}; }},
        {"the object hidden", [&] { o->SetActive(false); }},
        {"the text destroyed while hidden", [&] { engine.Destroy(text); }},
        {"shown again a frame later",
         [&] {
             engine.RunFrame(1.0 / 60);
             o->SetActive(true);
         }},
    };
    for (const Step& step : steps) {
        step.change();
        // An explicit target wins; without one the expected answer is searched anew among the
        // object's components at each step, so it cannot be out of date.
        ui::Graphic* expected = control->targetGraphic.get();
        if (!expected) {
            std::vector<ui::Graphic*> graphics = o->GetComponents<ui::Graphic>();
            expected = graphics.empty() ? nullptr : graphics.front();
        }
        EXPECT_EQ(control->graphic(), expected) << step.what;
    }
}

TEST_F(PressAndCallTest, OnClickEntriesFromContentCallHandlersInOrder) {
    ui::Button* b = MakeButton(&canvas->object(), "Pause", {0, 0}, {100, 100}, clicks);
    Value withArg = Entry("GameManager", "UiReceiver", "PlayLevel");
    withArg.Set("argument", 7);
    // One entry without and one with an argument, so a single tap has to handle both kinds.
    ASSERT_TRUE(SetField(*b, "onClick",
                         Value::List{Entry("GameManager", "UiReceiver", "PauseButton"), withArg})
                    .ok());
    ASSERT_EQ(b->onClick.size(), 2u);
    ui.Tap({50, 50});
    EXPECT_EQ(receiver->pauses, 1);
    EXPECT_EQ(receiver->level, 7);
    EXPECT_EQ(clicks, 1) << "code listeners run too";

    // What the entries write back reads the same.
    const ComponentType* type = Engine::Current().types().Find("Button");
    Value written = type->FindField("onClick")->write(*b);
    // The argument key appears only for the entry that was given one. The comparison is on text,
    // so the order of the keys counts too.
    EXPECT_EQ(
        written.ToJson(),
        R"([{"target":"GameManager","component":"UiReceiver","handler":"PauseButton"},)"
        R"({"target":"GameManager","component":"UiReceiver","handler":"PlayLevel","argument":7}])");
}

TEST_F(PressAndCallTest, BadEntriesAreRefusedWhenContentLoads) {
    ui::Button* b = MakeButton(&canvas->object(), "B", {0, 0}, {100, 100}, clicks);
    Value noArgTaken = Entry("GameManager", "UiReceiver", "PauseButton");
    noArgTaken.Set("argument", 1);
    Value extraKey = Entry("GameManager", "UiReceiver", "PauseButton");
    // The correct handler key is present as well, so it is the unknown key that gets the entry
    // refused and not a missing handler.
    extraKey.Set("handlr", "x");
    struct Row {
        const char* what;
        Value entry;
        const char* fragment;
    };
    // Each row is wrong in one respect, and a fragment of the message is checked to make sure that
    // it was refused for that reason.
    const Row rows[] = {
        {"unknown type", Entry("GameManager", "NoSuchType", "PauseButton"),
         "unknown component type 'NoSuchType'"},
        {"unknown handler", Entry("GameManager", "UiReceiver", "Nope"), "has no handler 'Nope'"},
        {"missing target", Entry("Missing/Object", "UiReceiver", "PauseButton"), "Missing/Object"},
        {"argument for a handler without one", noArgTaken, "takes no argument"},
        {"misspelt key", extraKey, "unknown key 'handlr'"},
        {"not a table", Value("GameManager.PauseButton"), "expected a table"},
    };
    for (const Row& r : rows) {
        Status s = SetField(*b, "onClick", Value::List{r.entry});
        ASSERT_FALSE(s.ok()) << r.what;
        EXPECT_NE(s.error().find(r.fragment), std::string::npos) << r.what << ": " << s.error();
    }
    // The same button is used for all rows, so one entry left behind by any failed reading would
    // show here.
    EXPECT_TRUE(b->onClick.empty()) << "nothing half-set";
}

// A call names a component type and handler; a reader with no engine's types cannot check them
// and refuses the entry rather than guessing which engine it belongs to.
TEST_F(PressAndCallTest, AReaderWithoutTypesRefusesACall) {
    // Leaves types() as the base class has it. Resolving a target succeeds with a null object
    // instead of an error, so that the refusal has to come from the missing types.
    struct NoTypes final : FieldContext {
        Result<Object*> ResolveObject(const Value&) override {
            return static_cast<Object*>(nullptr);
        }
        Result<std::shared_ptr<Asset>> LoadAsset(std::type_index, const Value&) override {
            return Error{"no assets"};
        }
    } noTypes;
    ui::UiCall call;
    Status s = FieldCodec<ui::UiCall>::Read(Entry("GameManager", "UiReceiver", "PauseButton"), call,
                                            noTypes);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("component types"), std::string::npos) << s.error();
    // The same entry is accepted once types are at hand, which shows that the entry itself was not
    // the reason for the refusal.
    PathContext withTypes(engine);
    EXPECT_TRUE(FieldCodec<ui::UiCall>::Read(Entry("GameManager", "UiReceiver", "PauseButton"),
                                             call, withTypes)
                    .ok());
}

TEST_F(PressAndCallTest, GoneTargetIsLoggedAndTheRestStillRuns) {
    ui::Button* b = MakeButton(&canvas->object(), "B", {0, 0}, {100, 100}, clicks);
    Object* other = engine.CreateObject("Other");
    other->AddComponent<UiReceiver>();
    // The target that will vanish comes first, so the count of 1 below proves that the call after
    // it still ran.
    ASSERT_TRUE(SetField(*b, "onClick",
                         Value::List{Entry("Other", "UiReceiver", "PauseButton"),
                                     Entry("GameManager", "UiReceiver", "PauseButton")})
                    .ok());
    engine.Destroy(other);
    // A frame passes between the destruction and the tap, so the tap meets a target that is really
    // gone.
    engine.RunFrame(1.0 / 60);
    LogCapture log;
    ui.Tap({50, 50});
    EXPECT_EQ(receiver->pauses, 1);
    EXPECT_TRUE(log.Contains("target 'Other' no longer exists"));
}

TEST_F(PressAndCallTest, HandlerDestroyingTheButtonDuringTheClick) {
    ui::Button* b = MakeButton(&canvas->object(), "B", {0, 0}, {100, 100}, clicks);
    b->object().AddComponent<UiReceiver>();
    // The receiver sits on the button itself, so the handler destroys the control whose list of
    // calls is being run.
    ASSERT_TRUE(
        SetField(*b, "onClick", Value::List{Entry("Canvas/B", "UiReceiver", "Vanish")}).ok());
    ui.Tap({50, 50});
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(engine.FindIncludingInactive("Canvas/B"), nullptr);
    // Null means that the tap hit nothing; the spot the button covered is free again.
    EXPECT_EQ(ui.Tap({50, 50}), nullptr);
}

TEST_F(PressAndCallTest, ToggleAndSliderPassTheirValues) {
    Object* t = MakeElement(&canvas->object(), "Toggle", {0, 0}, {50, 50});
    t->AddComponent<ui::Image>();
    auto* toggle = t->AddComponent<ui::Toggle>();
    ASSERT_TRUE(SetField(*toggle, "onValueChanged",
                         Value::List{Entry("GameManager", "UiReceiver", "OnOff")})
                    .ok());
    // Set after the entry, so a handler is already in place that would have heard of the change.
    ASSERT_TRUE(SetField(*toggle, "isOn", Value(false)).ok());
    EXPECT_TRUE(receiver->toggles.empty()) << "content sets the start state silently";
    toggle->SetIsOn(true);
    // The toggle was just switched on, so the tap switches it off. The handler hears of both, in
    // this order: true from the code, false from the tap.
    ui.Tap({10, 10});
    EXPECT_EQ(receiver->toggles, (std::vector<bool>{true, false}));

    Object* s = MakeElement(&canvas->object(), "Slider", {200, 0}, {100, 20});
    s->AddComponent<ui::Image>();
    auto* slider = s->AddComponent<ui::Slider>();
    ASSERT_TRUE(SetField(*slider, "onValueChanged",
                         Value::List{Entry("GameManager", "UiReceiver", "Slide")})
                    .ok());
    slider->SetValue(0.25f);
    slider->SetValue(0.25f);  // unchanged: no call
    EXPECT_EQ(receiver->values, (std::vector<float>{0.25f}));
}

// ---------------------------------------------------------------------------------------------
// PressButton: a player's tap, or why it cannot happen

TEST_F(PressAndCallTest, PressButtonOnlyWhenAPlayerCould) {
    ui::Button* b = MakeButton(&canvas->object(), "Next", {100, 100}, {200, 100}, clicks);
    Object& o = b->object();

    // First shows that the button can be pressed as it stands, so the refusals below are due to
    // the rows' changes.
    EXPECT_TRUE(ui.PressButton(o).ok());
    EXPECT_EQ(clicks, 1);

    struct Row {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
        const char* fragment;
    };
    // Declared outside the table because one row creates the cover in its first function and
    // destroys it in its second.
    ui::Image* cover = nullptr;
    const Row rows[] = {
        {"hidden", [&] { o.SetActive(false); }, [&] { o.SetActive(true); }, "is not active"},
        {"parent hidden", [&] { canvas->object().SetActive(false); },
         [&] { canvas->object().SetActive(true); }, "is not active"},
        {"locked", [&] { b->interactable = false; }, [&] { b->interactable = true; },
         "is not interactable"},
        {"button off", [&] { b->SetEnabled(false); }, [&] { b->SetEnabled(true); }, "switched off"},
        {"canvas off", [&] { canvas->SetEnabled(false); }, [&] { canvas->SetEnabled(true); },
         "canvas 'Canvas', which is switched off"},
        {"covered",
         [&] {
             // Reaches from (0, 0) to (500, 500) and is added after the button, so it lies over
             // the button's whole area of (100, 100) to (300, 200).
             cover = MakePanel(&canvas->object(), "Cover", {0, 0}, {500, 500});
         },
         [&] {
             engine.Destroy(&cover->object());
             // Lets the destruction take effect before the button is pressed again; otherwise the
             // cover could still be in the way.
             engine.RunFrame(1.0 / 60);
         },
         "covered by 'Canvas/Cover'"},
        {"off screen",
         [&] {
             o.GetComponent<ui::UiRect>()->anchoredPosition = {3000, 100};
         },
         [&] {
             o.GetComponent<ui::UiRect>()->anchoredPosition = {100, 100};
         },
         "off screen"},
        {"image off", [&] { o.GetComponent<ui::Image>()->SetEnabled(false); },
         [&] { o.GetComponent<ui::Image>()->SetEnabled(true); }, "nothing visible"},
    };
    for (const Row& r : rows) {
        r.make();
        // The row's change is not followed by a layout here, so PressButton itself has to notice
        // it instead of going by the last one.
        Status s = ui.PressButton(o);
        ASSERT_FALSE(s.ok()) << r.what;
        EXPECT_NE(s.error().find(r.fragment), std::string::npos) << r.what << ": " << s.error();
        EXPECT_EQ(clicks, 1) << r.what << ": nothing was pressed";
        r.undo();
        EXPECT_TRUE(ui.PressButton(o).ok()) << r.what << " undone";
        // The press after undoing raised the count to 2. Setting it back lets each row check
        // against the same 1.
        clicks = 1;
    }
    Object* plain = engine.CreateObject("Plain", &canvas->object());
    EXPECT_NE(ui.PressButton(*plain).error().find("has no button"), std::string::npos);
    // Has a button but no canvas above it, where the object before it has a canvas but no button.
    Object* loose = engine.CreateObject("Loose");
    loose->AddComponent<ui::Button>();
    EXPECT_NE(ui.PressButton(*loose).error().find("not on a canvas"), std::string::npos);
}

TEST_F(PressAndCallTest, PressButtonOnAToggleFlipsIt) {
    Object* t = MakeElement(&canvas->object(), "Sound", {0, 0}, {50, 50});
    t->AddComponent<ui::Image>();
    auto* toggle = t->AddComponent<ui::Toggle>();
    ASSERT_TRUE(ui.PressButton(*t).ok());
    // A new toggle starts switched on, so one press leaves it off.
    EXPECT_FALSE(toggle->isOn());
}

}  // namespace
}  // namespace sl::test
