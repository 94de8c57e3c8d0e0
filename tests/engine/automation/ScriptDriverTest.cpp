/*
 * Runs short scripts through a ScriptDriver against a real Engine, then checks the failure count,
 * the failure messages and the output lines. The fixture registers a scene built in code, and
 * scripts load it by name. LoadText parses a script and rejects a malformed one with its place;
 * RunToEnd then executes what was loaded. Failures add up on the driver from one script to the
 * next, so a test that loads several has to compare with the count before. The last tests leave
 * the driver out and check the command table and the parsing of words directly.
 */
#include <gtest/gtest.h>
#include <tests/support/Registration.h>

#include <engine/automation/AutomationModule.h>
#include <engine/automation/ScriptDriver.h>
#include <engine/core/Log.h>
#include <engine/core/TypeRegistry.h>

namespace sl::test {
namespace {

// Counts up once a game second; its handler resets the count.
class Counter : public Component {
  public:
    int ticks = 0;
    float speed = 1.0f;
    std::string label = "counter";

    // Enabling the component starts the count, so loading the scene is all a script has to do.
    void OnEnable() override { StartCoroutine(Tick()); }
    void Reset() { ticks = 0; }
    // Returns the new total, not the amount added: after three ticks, Add 10 gives 13, which is
    // the result the driver prints.
    int Add(int n) { return ticks += n; }

  private:
    Routine Tick() {
        for (;;) {
            // The wait comes before the increment, so ticks fall at 1, 2 and 3 game seconds and a
            // script that waits 3.05 finds 3. It counts game time, so time scale 0 holds the loop
            // here.
            co_await WaitGameSeconds(1.0);
            ++ticks;
        }
    }
};

}  // namespace
}  // namespace sl::test

// Scripts reach the component by the names given here: the type as "TestCounter", then its fields
// and handlers. A field or handler left out of this block is not offered to them by it.
SL_REGISTER_COMPONENT(sl::test::Counter, "TestCounter") {
    using sl::test::Counter;
    SL_FIELD(ticks);
    SL_FIELD(speed);
    SL_FIELD(label);
    type.Handler("Reset", &Counter::Reset);
    type.Handler("Add", &Counter::Add);
}

// Counter lives in an unnamed namespace, so no other source file can name it and its registration
// has to happen in this one.
SL_TEST_REGISTRATION(sl::RegisterAutomation(registry); registry.Add<sl::test::Counter>());

namespace sl::test {
namespace {

struct ScriptDriverTest : ::testing::Test {
    ScriptDriverTest() {
        SetLogPrinting(false);
        // This only makes the scene known; nothing exists until a script runs "load Counting".
        // Tests without that line run with no Counter at all, and one of them depends on it.
        engine.scenes().RegisterScene("Counting", [](Engine& e) {
            Object* root = e.CreateObject("Root");
            // The nesting gives the component's object the path Root/Holder, which the scripts
            // spell out.
            Object* holder = e.CreateObject("Holder", root);
            holder->AddComponent<Counter>();
        });
        // The tests go on using the engine and the driver after a script has ended, and one of
        // them runs nine scripts in a row.
        driver.quitWhenFinished = false;
        // Keeps the lines in the order they were printed, so a test can search for one or take the
        // last with back().
        driver.SetOutput([this](const std::string& line) { output.push_back(line); });
    }
    Engine engine{sl::test::WithModules()};
    // Has to stay below the engine: members are built in order of declaration, and the driver is
    // handed a reference to it.
    ScriptDriver driver{engine};
    std::vector<std::string> output;
};

TEST_F(ScriptDriverTest, LoadsASceneWaitsAndChecksValues) {
    // The script stops the clock soon after 3.05 seconds, before the fourth tick is due at 4, so
    // the count stays at 3 + 10 = 13. The later "wait 2" has to end while the time scale is 0, so
    // it cannot be measured in game time.
    ASSERT_TRUE(driver
                    .LoadText(R"(
        load Counting
        wait 3.05            # three game seconds at time scale 1
        expect field TestCounter ticks == 3
        expect active Root/Holder true
        call Root/Holder:TestCounter Add 10
        expect field TestCounter ticks >= 13
        timescale 0
        wait-until engine timeScale == 0 1
        wait 2
        expect field TestCounter ticks == 13   # paused: no ticks
        expect engine timeScale == 0
        set TestCounter label "renamed"
        dump field TestCounter label
        activate Root/Holder false
        expect active Root/Holder false
    )")
                    .ok());
    driver.RunToEnd();
    ASSERT_TRUE(driver.finished());
    EXPECT_EQ(driver.failures(), 0)
        << (driver.failureMessages().empty() ? "" : driver.failureMessages()[0]);
    // The search compares whole lines, so the JSON has to match to the character, spacing
    // included.
    EXPECT_NE(std::find(output.begin(), output.end(), R"({"result":13})"), output.end());
    EXPECT_NE(std::find(output.begin(), output.end(),
                        R"({"field":"TestCounter.label","value":"renamed"})"),
              output.end());
}

TEST_F(ScriptDriverTest, FailedExpectationsAreCountedWithTheirLine) {
    ASSERT_TRUE(
        driver
            .LoadText("load Counting\nframes 2\nexpect field TestCounter ticks == 99\n", "t.script")
            .ok());
    driver.RunToEnd();
    ASSERT_EQ(driver.failures(), 1);
    // The third line of the text holds the expectation, and the name before the colon is the one
    // passed to LoadText. The counter is still at 0 because two frames end before the first game
    // second does.
    EXPECT_NE(driver.failureMessages()[0].find("t.script:3"), std::string::npos)
        << driver.failureMessages()[0];
    EXPECT_NE(driver.failureMessages()[0].find("found 0"), std::string::npos);
}

TEST_F(ScriptDriverTest, WaitUntilTimesOutAsAFailure) {
    // The last number of wait-until is its time limit. One tick a second cannot reach 100 within a
    // limit of 2, so the condition is sure to fail.
    ASSERT_TRUE(
        driver.LoadText("load Counting\nwait-until field TestCounter ticks >= 100 2\necho after\n")
            .ok());
    driver.RunToEnd();
    EXPECT_EQ(driver.failures(), 1);
    EXPECT_EQ(output.back(), R"({"echo":"after"})") << "the run goes on after a timeout";
}

struct BadScriptCase {
    // The message need only be a part of the reported error.
    std::string text;
    const char* message;
};

class BadScriptTest : public ScriptDriverTest,
                      public ::testing::WithParamInterface<BadScriptCase> {};

// RunToEnd is never called here: the error has to come from LoadText, so even the valid first line
// of a script with a later mistake is not executed.
TEST_P(BadScriptTest, IsRejectedBeforeItRuns) {
    auto status = driver.LoadText(GetParam().text, "bad.script");
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().find(GetParam().message), std::string::npos) << status.error();
}

// Lines and columns count from 1. In the deep list the first bracket is at column 9, so the 65th
// is at 9 + 64 = 73, which is the place reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScriptTest,
    ::testing::Values(
        // A typo names the line and the word.
        BadScriptCase{"wait 1\nwiat 2\n", "bad.script:2: unknown command 'wiat'"},
        // An unclosed quote.
        BadScriptCase{"echo \"open\n", "bad.script:1:6: a quoted word is not closed"},
        // An unclosed list.
        BadScriptCase{"set A b [1, 2\n", "bad.script:1:9: a [list] is not closed"},
        // A list 20,000 deep, refused at the 65th bracket (it used to overflow
        // the stack), and one that a quoted bracket leaves open.
        BadScriptCase{"wait 1\nset A b " + std::string(20000, '[') + std::string(20000, ']') + "\n",
                      "bad.script:2:73: lists nest more than 64 deep"},
        BadScriptCase{"set A b [\"]\"\n", "bad.script:1:9: a [list] is not closed"}));

// NaN passes a "< 0" test and infinity asks for endless physics steps: the command refuses both,
// and anything outside 0..100, and leaves the time scale as it was.
TEST_F(ScriptDriverTest, TimescaleTakesOnlyFiniteNumbersInItsRange) {
    struct Case {
        const char* word;
        bool accepted;
    };
    // Both ends of the range, 0 and 100, are accepted. 1e23 is finite and is refused for its size
    // alone.
    const Case cases[] = {{"nan", false},  {"inf", false}, {"-inf", false},
                          {"1e23", false}, {"-1", false},  {"100.5", false},
                          {"0", true},     {"0.5", true},  {"100", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Puts back a known value, so that a refused word can be shown to leave 1.0 alone and an
        // accepted one cannot pass on what an earlier case set.
        engine.time().SetTimeScale(1.0f);
        const int before = driver.failures();
        // Loading succeeds for the refused words too: the number is judged when the command runs,
        // so the error shows up as a failure and not as a bad status.
        ASSERT_TRUE(driver.LoadText(std::string("timescale ") + c.word + "\n", "ts.script").ok());
        driver.RunToEnd();
        EXPECT_EQ(driver.failures(), before + (c.accepted ? 0 : 1));
        if (c.accepted) {
            EXPECT_FLOAT_EQ(engine.time().timeScale(), std::stof(c.word));
        } else {
            EXPECT_EQ(engine.time().timeScale(), 1.0f);
            EXPECT_NE(driver.failureMessages().back().find(
                          "expected a number from 0 to 100, found " + std::string(c.word)),
                      std::string::npos)
                << driver.failureMessages().back();
        }
    }
}

TEST_F(ScriptDriverTest, CommandErrorsAreReportedAndTheRunGoesOn) {
    // Both calls are well formed, so the script loads; what they name is looked up only when they
    // run.
    ASSERT_TRUE(driver.LoadText("call NoSuchType Foo\ncall TestCounter Reset\necho done\n").ok());
    driver.RunToEnd();
    EXPECT_EQ(driver.failures(), 2) << "an unknown type, then no active counter (no scene loaded)";
    EXPECT_EQ(output.back(), R"({"echo":"done"})");
}

// Commands that act on an object find it by its path, quoted when it holds spaces; a missing or
// unknown path fails the command with a message that says which.
TEST_F(ScriptDriverTest, ObjectPathsMayBeQuotedAndAMissingOrUnknownOneFailsTheCommand) {
    // The objects are made directly in the engine, so the script needs no load command. The space
    // in the parent's name is what makes the quotes necessary.
    Object* line = engine.CreateObject("Start Line");
    Object* gate = engine.CreateObject("Gate", line);
    ASSERT_TRUE(driver
                    .LoadText("activate \"Start Line/Gate\" false\nactivate Nowhere false\n"
                              "dump object\n",
                              "paths.script")
                    .ok());
    driver.RunToEnd();
    EXPECT_FALSE(gate->activeSelf());
    // Stops the test on a wrong count, because the checks below index both messages. The first
    // activate adds none.
    ASSERT_EQ(driver.failureMessages().size(), 2u);
    EXPECT_NE(driver.failureMessages()[0].find("no object at 'Nowhere'"), std::string::npos)
        << driver.failureMessages()[0];
    EXPECT_NE(driver.failureMessages()[1].find("an object path is missing"), std::string::npos)
        << driver.failureMessages()[1];
}

TEST(ScriptCommandsTest, ACommandNameTakenTwiceNamesBothPlacesAndKeepsTheFirst) {
    ScriptCommands commands;
    auto first = [](ScriptCall&) -> Status { return {}; };
    auto second = [](ScriptCall&) -> Status { return Error{"the second"}; };
    // The + 1 stands for the next line, where the command is built and its place recorded. Nothing
    // may be put between the two lines, here or at secondLine.
    const int firstLine = __LINE__ + 1;
    ASSERT_TRUE(commands.Add({"jump", "jump", "jumps", first}));
    const int secondLine = __LINE__ + 1;
    Status again = commands.Add({"jump", "jump HIGH", "jumps higher", second});
    ASSERT_FALSE(again);
    const std::string file = __FILE__;
    EXPECT_NE(again.error().find("script command 'jump' is registered twice: at " + file + ":" +
                                 std::to_string(firstLine) + " and at " + file + ":" +
                                 std::to_string(secondLine)),
              std::string::npos)
        << again.error();
    ASSERT_NE(commands.Find("jump"), nullptr);
    // The usage text tells the two registrations apart: "jump HIGH" here would mean the second had
    // replaced the first.
    EXPECT_EQ(commands.Find("jump")->usage, "jump");
}

TEST(ScriptValueTest, WordsBecomeValues) {
    EXPECT_TRUE(ParseScriptValue("true").asBool());
    EXPECT_EQ(ParseScriptValue("42").asInt(), 42);
    EXPECT_DOUBLE_EQ(ParseScriptValue("-0.5").asDouble(), -0.5);
    EXPECT_EQ(ParseScriptValue("\"a b\"").asString(), "a b");
    // A bare word that is no flag, number or list stays a string, so scripts need quotes only for
    // special cases such as spaces.
    EXPECT_EQ(ParseScriptValue("Playing").asString(), "Playing");
    EXPECT_EQ(ParseScriptValue("[1, 2.5, \"x\"]").ToJson(), R"([1,2.5,"x"])");
    // Commas and brackets inside quotes belong to the string.
    EXPECT_EQ(ParseScriptValue("[\"a,b\", [1, \"]\"], []]").ToJson(), R"(["a,b",[1,"]"],[]])");
}

TEST(ScriptValueTest, NestingStopsAtTheLimitWithoutRecursingFurther) {
    const int depth = 20000;
    const std::string word = std::string(depth, '[') + "7" + std::string(depth, ']');
    // Unlike SplitScriptLine, which reports a list that is too deep as an error, this returns a
    // value: lists down to the limit, with the remaining text as a string inside the innermost
    // one.
    Value v = ParseScriptValue(word);
    int levels = 0;
    while (v.isList() && v.asList().size() == 1) {
        // The element is taken out into its own variable first, because assigning to v replaces
        // the list that holds it.
        Value inner = v.asList()[0];
        v = std::move(inner);
        ++levels;
    }
    EXPECT_EQ(levels, kMaxScriptListDepth);
    ASSERT_TRUE(v.isString()) << "the rest is kept as text";
    // Each unwrapped level removes one bracket at either end. The word has 20000 + 1 + 20000 =
    // 40001 characters, so 64 levels leave 39873.
    EXPECT_EQ(v.asString().size(), word.size() - 2 * kMaxScriptListDepth);

    // A list exactly at the limit is still accepted; only one more bracket makes it an error.
    const std::string deepest =
        std::string(kMaxScriptListDepth, '[') + "7" + std::string(kMaxScriptListDepth, ']');
    auto words = SplitScriptLine("set A b " + deepest);
    ASSERT_TRUE(words.ok()) << words.error();
}

}  // namespace
}  // namespace sl::test
