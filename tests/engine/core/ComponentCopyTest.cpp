// The registry's copy of a component (TypeRegistry::CopyFields): every described field, values as
// they are (an asset made in code included), references into the copied tree re-pointed at the
// copy, references outside it kept; what the description leaves out is not copied.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/core/Assets.h>
#include <engine/core/Color.h>
#include <engine/core/Engine.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>

namespace sl::test {

// No loader is registered for this type here, so a copy can get the asset only by sharing the
// pointer.
struct Blob : Asset {};

class Gadget : public Component {
  public:
    int count = 0;
    float speed = 0.0f;
    std::string label;
    Color tint;
    std::vector<int> steps;
    std::shared_ptr<Blob> blob;
    Handle<Object> inside;
    Handle<Object> outside;
    Handle<Gadget> partner;
    std::vector<Handle<Object>> path;
    // Left out of the registration below on purpose: it must stay 0 in a copy.
    int undescribed = 0;

    int level() const { return level_; }
    // Counts its calls, so a test can tell a copy made through the setter from one that wrote the
    // value directly.
    void SetLevel(int v) {
        level_ = v;
        ++levelSets;
    }
    int levelSets = 0;

  private:
    int level_ = 0;
};

// The same component described with one field more, as after someone adds a field.
class GadgetWithMore : public Gadget {
  public:
    int added = 0;
};

}  // namespace sl::test

SL_REGISTER_COMPONENT(sl::test::Gadget, "Gadget") {
    SL_FIELD(count);
    SL_FIELD(speed);
    SL_FIELD(label);
    SL_FIELD(tint);
    SL_FIELD(steps);
    SL_FIELD(blob);
    SL_FIELD(inside);
    SL_FIELD(outside);
    SL_FIELD(partner);
    SL_FIELD(path);
    // level_ is private, so it is described by its getter and setter and not as a field.
    type.Property("level", &sl::test::Gadget::level, &sl::test::Gadget::SetLevel);
}

SL_REGISTER_COMPONENT(sl::test::GadgetWithMore, "GadgetWithMore") {
    // Brings in all that Gadget describes, so only the new field is listed here.
    type.Base<sl::test::Gadget>();
    SL_FIELD(added);
}

namespace sl::test {
namespace {

// A template tree (Template with a child Part, each with a Gadget) and its copy, made by hand.
class CopyTest : public ::testing::Test {
  protected:
    // Tells CopyFields where a reference should point. An object or component that is not in the
    // maps comes back unchanged, which is what keeps references outside the tree, and null ones,
    // as they are.
    struct Map final : CopyReferences {
        std::map<Object*, Object*> objects;
        std::map<Component*, Component*> components;
        Object* CopyOf(Object* o) const override {
            auto it = objects.find(o);
            return it == objects.end() ? o : it->second;
        }
        Component* CopyOf(Component* c) const override {
            auto it = components.find(c);
            return it == components.end() ? c : it->second;
        }
    };

    void SetUp() override {
        // The types go into the fixture's own registry; a failed registration stops the test here,
        // before any copy is tried.
        registry.Add<Gadget, GadgetWithMore>();
        ASSERT_TRUE(registry.status()) << registry.status().error();
    }

    // Fills part and map as well as returning the two root components, template first. Only the
    // template gets values; the copy keeps its defaults until a test calls CopyFields.
    template <class T>
    std::pair<T*, T*> MakeTreeAndCopy() {
        Object* tmpl = engine.CreateObject("Template");
        part = engine.CreateObject("Part", tmpl);
        Object* copy = engine.CreateObject("Template copy");
        Object* partCopy = engine.CreateObject("Part", copy);
        // Elsewhere is left out of the map, so it counts as outside the tree.
        map.objects = {{tmpl, copy}, {part, partCopy}};
        T* from = tmpl->AddComponent<T>();
        T* to = copy->AddComponent<T>();
        Gadget* partGadget = part->AddComponent<Gadget>();
        // The copied child gets its Gadget here, in the same step that pairs it with the
        // template's. Without this pair, partner would go on pointing into the template.
        map.components = {{from, to}, {partGadget, partCopy->AddComponent<Gadget>()}};

        from->count = 7;
        from->speed = 2.5f;
        from->label = "seven";
        from->tint = Color(0.1f, 0.2f, 0.3f, 0.4f);
        from->steps = {3, 1, 4};
        from->blob = std::make_shared<Blob>();  // made in code: no content path to go by
        from->inside = part;
        from->outside = elsewhere;
        from->partner = partGadget;
        // One entry for each case in a list: inside the tree, outside it, and null.
        from->path = {part, elsewhere, nullptr};
        from->SetLevel(5);
        from->undescribed = 9;
        return {from, to};
    }

    // The order of these members matters: registry is built from types and assets, and elsewhere
    // is created by engine, so each must come after what it uses.
    TypeRegistry types;
    Assets assets;
    Registry registry{types, assets};
    Engine engine;
    Object* elsewhere = engine.CreateObject("Elsewhere");
    Object* part = nullptr;  // the template's child
    Map map;
};

TEST_F(CopyTest, EveryDescribedFieldIsCopiedAndReferencesIntoTheTreePointAtTheCopy) {
    auto [from, to] = MakeTreeAndCopy<Gadget>();
    Object* partCopy = map.objects.at(from->inside.get());
    // Taken before the copy, so the check below counts only the setter calls that CopyFields
    // makes.
    const int setsBefore = to->levelSets;

    ASSERT_TRUE(types.CopyFields(*from, *to, map));

    EXPECT_EQ(to->count, 7);
    EXPECT_EQ(to->speed, 2.5f);
    EXPECT_EQ(to->label, "seven");
    EXPECT_EQ(to->tint, Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(to->steps, (std::vector<int>{3, 1, 4}));
    // Comparing shared pointers compares addresses, so an equal but separate Blob would fail.
    EXPECT_EQ(to->blob, from->blob) << "the asset itself, not a reload by path";
    EXPECT_EQ(to->inside.get(), partCopy) << "a reference into the tree points into the copy";
    EXPECT_EQ(to->outside.get(), elsewhere) << "a reference outside the tree is kept";
    EXPECT_EQ(to->partner.get(), map.components.at(from->partner.get()))
        << "a component reference points at the copy's component";
    ASSERT_EQ(to->path.size(), 3u);
    EXPECT_EQ(to->path[0].get(), partCopy);
    EXPECT_EQ(to->path[1].get(), elsewhere);
    EXPECT_FALSE(to->path[2]);
    EXPECT_EQ(to->level(), 5);
    EXPECT_EQ(to->levelSets, setsBefore + 1) << "a property is copied through its setter";
    EXPECT_EQ(to->undescribed, 0) << "a field the description leaves out is not copied";
    // Re-pointing must write to the copy only; the source still refers to its own child.
    EXPECT_EQ(from->inside.get(), part) << "the template keeps its own references";
}

TEST_F(CopyTest, AFieldAddedToTheDescriptionIsCopiedWithNoOtherChange) {
    auto [from, to] = MakeTreeAndCopy<GadgetWithMore>();
    from->added = 9;

    ASSERT_TRUE(types.CopyFields(*from, *to, map));

    EXPECT_EQ(to->added, 9) << "described by the derived type";
    EXPECT_EQ(to->count, 7) << "and the base type's fields come too";
    EXPECT_EQ(to->inside.get(), map.objects.at(from->inside.get()));
}

TEST_F(CopyTest, NothingIsCopiedBetweenDifferentTypesOrForAnUnregisteredType) {
    // Local to this test and never given to the registry, so CopyFields has no description to go
    // by.
    class Unregistered : public Component {};
    auto [from, to] = MakeTreeAndCopy<Gadget>();
    GadgetWithMore* other = engine.CreateObject("Other")->AddComponent<GadgetWithMore>();
    // The target derives from Gadget and has all its fields, yet the copy is refused: the types
    // must be the same. Its count stays 0 although the source holds 7, so the refusal comes before
    // that field is written.
    EXPECT_FALSE(types.CopyFields(*from, *other, map));
    EXPECT_EQ(other->count, 0);

    Unregistered* a = engine.CreateObject("A")->AddComponent<Unregistered>();
    Unregistered* b = engine.CreateObject("B")->AddComponent<Unregistered>();
    EXPECT_FALSE(types.CopyFields(*a, *b, map));
}

}  // namespace
}  // namespace sl::test
