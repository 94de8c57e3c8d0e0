// Bad content is reported as file:line:column and what was expected there, all of a file's
// problems at once, and nothing of a bad file is built.
#include <sstream>

#include "ContentFixture.h"

namespace sl::test {
namespace {

struct ContentErrorTest : ContentFixture {
    ContentErrorTest() : ContentFixture("bad") {}

    std::vector<std::string> ErrorsOf(const std::string& scene) {
        auto plan = SceneFilePlan::FromFile(engine, root / "scenes" / (scene + ".toml"));
        EXPECT_FALSE(plan->PrepareAll());
        std::vector<std::string> out;
        for (const ContentError& e : plan->errors()) out.push_back(Relative(e));
        return out;
    }
};

struct BadFile {
    const char* scene;
    const char* error;  // paths relative to the content folder
};

// One file per kind of problem.
const BadFile kBadFiles[] = {
    // TOML syntax, as the parser words it.
    {"BadSyntax",
     "scenes/BadSyntax.toml:3:18: Error while parsing array: expected value or closing ']', saw "
     "comma"},
    // A misspelt node key, with the keys there are.
    {"BadNodeKey",
     "scenes/BadNodeKey.toml:3:1: unknown node key 'positon': expected one of name, parent, "
     "prefab, tag, layer, "
     "active, position, rotation, scale, components, overrides (did you mean 'position'?)"},
    // A component type nobody registered: points at the name in the table header.
    {"BadComponentType",
     "scenes/BadComponentType.toml:3:18: unknown component type 'Prob': expected a registered type "
     "(did you mean "
     "'Probe'?)"},
    // A field the type does not have.
    {"BadField",
     "scenes/BadField.toml:4:1: Marker has no field 'idd': expected one of id, enabled (did you "
     "mean 'id'?)"},
    // A value of the wrong kind: the codec says what it expected.
    {"BadValueType",
     "scenes/BadValueType.toml:4:9: Probe.count: expected an integer, found a string"},
    // Numbers that are not finite, and integers that do not fit their field, are refused where
    // they are written instead of spreading NaN or wrapping around.
    {"BadNotANumber",
     "scenes/BadNotANumber.toml:4:9: Probe.speed: expected a finite number, found nan"},
    {"BadIntegerRange",
     "scenes/BadIntegerRange.toml:4:9: Probe.count: expected an integer from -2147483648 to "
     "2147483647, found "
     "4294967311"},
    {"BadInfiniteItem",
     "scenes/BadInfiniteItem.toml:4:19: Probe.offset: item 2: expected a finite number, found inf"},
    // A wrong item of a list is pointed at, not the list.
    {"BadListItem",
     "scenes/BadListItem.toml:4:18: Probe.numbers: item 2: expected an integer, found a string"},
    // A reference to a node the scene does not have.
    {"BadNodeRef",
     "scenes/BadNodeRef.toml:8:10: Probe.target: expected the path of a node in this scene, found "
     "'Canvas/PausePanel'"},
    // A component reference to a node without that component.
    {"BadComponentRef",
     "scenes/BadComponentRef.toml:6:26: Probe.other: expected a node with a component of type "
     "Probe, found 'Plain' "
     "without one"},
    // An asset that is not there.
    {"BadAssetRef",
     "scenes/BadAssetRef.toml:3:26: Probe.asset: note 'notes/missing.txt' not found (looked for "
     "notes/missing.txt)"},
    // Prefabs that instance each other: reported where the loop closes.
    {"BadCycle",
     "prefabs/LoopB.toml:6:10: prefab cycle prefabs/LoopA.toml -> prefabs/LoopB.toml -> "
     "prefabs/LoopA.toml: expected "
     "a prefab that does not contain itself"},
    // Two siblings of one name.
    {"BadDuplicate",
     "scenes/BadDuplicate.toml:9:8: duplicate node path 'Canvas/Panel': expected a name no sibling "
     "has (the first is "
     "at scenes/BadDuplicate.toml:4:1)"},
    // A parent path that names no node above.
    {"BadParent",
     "scenes/BadParent.toml:6:10: parent 'Canvs' not found: expected the path of a node declared "
     "above"},
    // A layer out of range.
    {"BadLayer", "scenes/BadLayer.toml:3:9: expected a layer from 0 to 31, found 40"},
    // A prefab file that is not there.
    {"BadPrefabMissing",
     "scenes/BadPrefabMissing.toml:3:10: prefab 'prefabs/Nope.toml' not found: expected a file at "
     "prefabs/Nope.toml"},
    // An override of a node the prefab does not have.
    {"BadOverridePath",
     "scenes/BadOverridePath.toml:4:17: override 'Lidd' names no node of the instance: expected a "
     "path in "
     "prefabs/Box.toml below its root, like \"Child/Grandchild\""},
};

TEST_F(ContentErrorTest, EachKindOfProblemNamesItsPlace) {
    for (const BadFile& bad : kBadFiles) {
        EXPECT_EQ(ErrorsOf(bad.scene), std::vector<std::string>{bad.error}) << bad.scene;
    }
}

TEST_F(ContentErrorTest, AllProblemsOfAFileAreReportedInOrder) {
    // The orphan's child is not reported: its parent's problem is the one to fix.
    EXPECT_EQ(
        ErrorsOf("BadMany"),
        (std::vector<std::string>{
            "scenes/BadMany.toml:4:9: expected a layer (an integer from 0 to 31), found a string",
            "scenes/BadMany.toml:10:9: Probe.count: expected an integer, found a number",
            "scenes/BadMany.toml:11:10: Probe.target: expected the path of a node in this scene, "
            "found "
            "'Canvas/Nothing'",
            "scenes/BadMany.toml:15:10: parent 'Nowhere' not found: expected the path of a node "
            "declared above",
        }));
}

TEST_F(ContentErrorTest, ProblemsInTheStructureOfAFile) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        // Not a table of nodes at all.
        {"node = 3\n",
         "t.toml:1:8: expected [[node]] tables (an array of tables), found an integer"},
        {"[scene]\nname = 1\n",
         "t.toml:1:2: unknown top-level key 'scene': expected [[node]] tables"},
        // A node without a name.
        {"[[node]]\ntag = \"Player\"\n",
         "t.toml:1:1: a node needs a name: expected name = \"...\""},
        // Names are single path parts.
        {"[[node]]\nname = \"a/b\"\n",
         "t.toml:2:8: expected a node name (a string without '/'), found \"a/b\""},
        // Overrides only make sense on an instance.
        {"[[node]]\nname = \"a\"\noverrides.b.active = false\n",
         "t.toml:3:1: overrides change the nodes of a prefab instance: expected a 'prefab' key in "
         "this node"},
        // Transform values are three numbers.
        {"[[node]]\nname = \"a\"\nscale = [1, 2]\n",
         "t.toml:3:9: expected a scale [x, y, z], found a list of 2"},
        {"[[node]]\nname = \"a\"\nrotation = [0, \"90\", 0]\n",
         "t.toml:3:16: expected a number in a rotation [x, y, z] in degrees, found a string"},
        // Dates have no field type.
        {"[[node]]\nname = \"a\"\ncomponents.Probe.label = 1979-05-27\n",
         "t.toml:3:26: expected a number, a string, a flag, a list or a table, found a date"},
        // Prefab paths stay inside the content folder.
        {"[[node]]\nname = \"a\"\nprefab = \"../outside.toml\"\n",
         "t.toml:3:10: expected a prefab path inside content/: asset path '../outside.toml' leaves "
         "the content folder"},
    };
    for (const Case& c : cases) {
        auto plan = SceneFilePlan::FromText(engine, c.text, "t.toml");
        EXPECT_FALSE(plan->PrepareAll()) << c.text;
        ASSERT_FALSE(plan->errors().empty()) << c.text;
        EXPECT_EQ(plan->errors().front().ToString(), c.error) << c.text;
    }
}

TEST_F(ContentErrorTest, NonAsciiTextBelongsInStringsAndComments) {
    // Accepted: strings (quoted keys too), comments, a byte-order mark.
    const char* good[] = {
        "\xEF\xBB\xBF[[node]] # caf\xC3\xA9 \xEF\xBB\xBE\nname = \"Caf\xC3\xA9\"\n",
        "[[node]]\nname = '\xD0\xBF\xD1\x80'\ncomponents.Probe.label = \"\\\"\xC3\xA9\\\"\"\n",
        "[[node]]\nname = \"a\"\ncomponents.Probe.label = \"\"\"x\\\n  ok \xC3\xA9\"\"\"\n",
        "[[node]]\nname = \"a\"\ncomponents.Probe.label = '''\xC3\xA9\\\n \xC3\xA9'''\n",
        "[[node]]\nname = \"a\"\n[node.components.Probe]\n\"label\" = \"\xC3\xA9\"\n",
    };
    for (const char* text : good) {
        auto plan = SceneFilePlan::FromText(engine, text, "t.toml");
        EXPECT_TRUE(plan->PrepareAll())
            << text << (plan->errors().empty() ? "" : plan->errors()[0].ToString());
    }
    // Refused before the parser sees them: where toml++ 3.3 tests such a character for
    // whitespace it runs into undefined behaviour.
    struct Case {
        const char* text;
        const char* error;
    };
    const Case bad[] = {
        {"\xEF\xBB\xBEname = 1\n",
         "t.toml:1:1: expected ASCII outside strings and comments, found U+FEFE"},
        {"[[node]]\nname = \"\xC3\xA9\" \xC2\xA1\n",
         "t.toml:2:12: expected ASCII outside strings and comments, found U+00A1"},
        {"a = \"\"\"x\\\n   \xD0\xBF\"\"\"\n",
         "t.toml:2:4: expected an ASCII character after a line-ending backslash, found U+043F"},
        {"a = \"\"\"x\\  \xC3\xA9\"\"\"\n",
         "t.toml:1:12: expected a line break after a backslash and spaces, found U+00E9"},
        {"a = \"\"\"x\\\xC3\xA9\"\"\"\n",
         "t.toml:1:10: expected an escape sequence after a backslash, found U+00E9"},
        // A value starting with a digit is read ahead through quotes, even after a comment.
        {"a = 0\"x\"\"\"\xEF\xB7\xBB\"\n",
         "t.toml:1:11: expected a number, a date or a time here, found U+FDFB"},
        {"a = [ # c\n  -1\"\xC3\xA9\" ]\n",
         "t.toml:2:6: expected a number, a date or a time here, found U+00E9"},
    };
    for (const Case& c : bad) {
        auto plan = SceneFilePlan::FromText(engine, c.text, "t.toml");
        EXPECT_FALSE(plan->PrepareAll()) << c.text;
        ASSERT_EQ(plan->errors().size(), 1u) << c.text;
        EXPECT_EQ(plan->errors()[0].ToString(), c.error);
    }
}

TEST_F(ContentErrorTest, ASyntaxErrorSpoilsOnlyItsOwnNode) {
    // Each [[node]] section is parsed on its own, so the problems after a syntax error still show.
    const char* text =
        "[[node]]\n"
        "name = \"A\"\n"
        "\n"
        "[[node]]\n"
        "name = \"B\"\n"
        "layer = [1,,]\n"
        "\n"
        "  [[ node ]]  # spaces are allowed in headers\n"
        "name = \"C\"\n"
        "components.Marker.id = \"x\"\n";
    auto plan = SceneFilePlan::FromText(engine, text, "t.toml");
    EXPECT_FALSE(plan->PrepareAll());
    std::vector<std::string> errors;
    for (const ContentError& e : plan->errors()) errors.push_back(e.ToString());
    EXPECT_EQ(
        errors,
        (std::vector<std::string>{
            "t.toml:6:12: Error while parsing array: expected value or closing ']', saw comma",
            "t.toml:10:24: Marker.id: expected an integer, found a string",
        }));
}

TEST_F(ContentErrorTest, APrefabHasExactlyOneRoot) {
    auto two = SceneFilePlan::FromText(engine, "[[node]]\nname = \"a\"\n[[node]]\nname = \"b\"\n",
                                       "p.toml", SceneFilePlan::Kind::Prefab);
    EXPECT_FALSE(two->PrepareAll());
    ASSERT_EQ(two->errors().size(), 1u);
    EXPECT_EQ(two->errors()[0].ToString(),
              "p.toml:3:1: expected one root node in a prefab, found a second one: give this node "
              "a parent (the root "
              "is at p.toml:1:1)");
    auto none = SceneFilePlan::FromText(engine, "", "p.toml", SceneFilePlan::Kind::Prefab);
    EXPECT_FALSE(none->PrepareAll());
    EXPECT_EQ(none->errors().at(0).ToString(),
              "p.toml:1:1: expected a [[node]]: a prefab has one root node");
}

TEST_F(ContentErrorTest, CheckContentListsEveryProblemOnce) {
    auto result = CheckContent(engine, root);
    ASSERT_TRUE(result.ok());
    std::vector<std::string> found;
    for (const ContentError& e : result.value()) found.push_back(Relative(e));

    std::vector<std::string> expected;
    for (const BadFile& bad : kBadFiles) expected.push_back(bad.error);
    for (const std::string& e : ErrorsOf("BadMany")) expected.push_back(e);
    // Checked on its own, LoopB closes the loop in LoopA.
    expected.push_back(
        "prefabs/LoopA.toml:6:10: prefab cycle prefabs/LoopB.toml -> prefabs/LoopA.toml -> "
        "prefabs/LoopB.toml: "
        "expected a prefab that does not contain itself");
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);

    std::ostringstream out;
    EXPECT_EQ(RunContentCheck(engine, root, out), 1);
    EXPECT_NE(out.str().find("BadParent.toml:6:10: parent 'Canvs' not found"), std::string::npos);
    EXPECT_EQ(engine.assets().root(), root) << "the asset root is put back";
}

TEST_F(ContentErrorTest, SoundContentPassesTheCheck) {
    std::ostringstream out;
    EXPECT_EQ(RunContentCheck(engine, FixtureRoot("good"), out), 0) << out.str();
    EXPECT_EQ(out.str(), "CONTENT: 2 scene(s) and 2 prefab(s) checked, 0 problem(s)\n");
    EXPECT_FALSE(CheckContent(engine, FixtureRoot("missing")).ok());
}

}  // namespace
}  // namespace sl::test
