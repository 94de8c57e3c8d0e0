#include <source_location>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/TypeRegistry.h>

namespace sl::test {

class FirstThing : public Component {};
class SecondThing : public Component {};
enum class FirstEnum { A };
struct FirstAsset : Asset {};

}  // namespace sl::test

// Two types that content would both know as "Thing": a copy-pasted registration.
SL_REGISTER_COMPONENT(sl::test::FirstThing, "Thing") {}
static const int kFirstThingLine = __LINE__ - 1;
SL_REGISTER_COMPONENT(sl::test::SecondThing, "Thing") {}
static const int kSecondThingLine = __LINE__ - 1;

namespace sl::test {
namespace {

using ::testing::HasSubstr;

std::string Place(int line) {
    return std::string(std::source_location::current().file_name()) + ":" + std::to_string(line);
}

Result<std::shared_ptr<Asset>> LoadNothing(const std::filesystem::path&, std::string_view) {
    return std::shared_ptr<Asset>(std::make_shared<FirstAsset>());
}

struct RegistryTest : ::testing::Test {
    TypeRegistry types;
    Assets assets;
    Registry registry{types, assets};
};

TEST_F(RegistryTest, AComponentNameTakenTwiceIsAnErrorNamingBothPlacesAndKeepsTheFirst) {
    registry.Add<FirstThing, SecondThing>();

    ASSERT_EQ(registry.errors().size(), 1u);
    const std::string& message = registry.errors().front();
    EXPECT_THAT(message, HasSubstr("component type 'Thing' is registered twice"));
    EXPECT_THAT(message,
                HasSubstr("at " + Place(kFirstThingLine) + " and at " + Place(kSecondThingLine)));
    ASSERT_NE(types.Find("Thing"), nullptr);
    EXPECT_EQ(types.Find("Thing")->type, std::type_index(typeid(FirstThing)));
    // The name still makes the first type: nothing points at a type that was thrown away.
    EXPECT_EQ(types.Find(typeid(SecondThing)), nullptr);
    EXPECT_FALSE(registry.status());
}

TEST_F(RegistryTest, RegisteringAgainFromTheSamePlaceChangesNothing) {
    registry.Add<FirstThing>();
    registry.Add<FirstThing>();  // a module's Register called twice (two test fixtures, say)
    EXPECT_TRUE(registry.errors().empty());
    EXPECT_TRUE(registry.status());
    EXPECT_EQ(types.All().size(), 1u);
}

// Enum names and asset loaders are registered under a key too; the same rule holds for them.
TEST_F(RegistryTest, EnumNamesTakenTwiceNameBothPlaces) {
    const int first = __LINE__ + 1;
    ASSERT_TRUE(types.RegisterEnum<FirstEnum>({{"A", 0}}));
    const int second = __LINE__ + 1;
    Status again = types.RegisterEnum<FirstEnum>({{"B", 1}});
    ASSERT_FALSE(again);
    EXPECT_THAT(again.error(), HasSubstr("the enum whose first name is 'A' is registered twice"));
    EXPECT_THAT(again.error(), HasSubstr("at " + Place(first) + " and at " + Place(second)));
    ASSERT_NE(types.EnumNames(typeid(FirstEnum)), nullptr);
    EXPECT_EQ(types.EnumNames(typeid(FirstEnum))->front().first, "A");
}

TEST_F(RegistryTest, AnAssetLoaderTakenTwiceNamesBothPlaces) {
    const int first = __LINE__ + 1;
    ASSERT_TRUE(assets.RegisterLoader(typeid(FirstAsset), "thing", &LoadNothing));
    const int second = __LINE__ + 1;
    Status again = assets.RegisterLoader(typeid(FirstAsset), "other thing", &LoadNothing);
    ASSERT_FALSE(again);
    EXPECT_THAT(again.error(), HasSubstr("the loader of thing assets is registered twice"));
    EXPECT_THAT(again.error(), HasSubstr("at " + Place(first) + " and at " + Place(second)));
    EXPECT_EQ(assets.KindName(typeid(FirstAsset)), "thing");
}

// Each engine registers its modules into tables of its own: a name taken twice is an error of
// that engine, naming both places, and an engine made after it starts from empty tables.
void RegisterBothThings(Registry& registry) {
    registry.Add<FirstThing, SecondThing>();
}
void RegisterSecondThing(Registry& registry) {
    registry.Add<SecondThing>();
}

TEST(EngineRegistrationTest, ANameTakenTwiceIsTheEnginesErrorAndTheNextEngineStartsEmpty) {
    {
        EngineSettings settings;
        settings.modules = &RegisterBothThings;
        Engine engine(settings);
        ASSERT_FALSE(engine.registration());
        EXPECT_THAT(engine.registration().error(),
                    HasSubstr("component type 'Thing' is registered twice: at " +
                              Place(kFirstThingLine) + " and at " + Place(kSecondThingLine)));
        ASSERT_NE(engine.types().Find("Thing"), nullptr);
        EXPECT_EQ(engine.types().Find("Thing")->type, std::type_index(typeid(FirstThing)));
    }
    EngineSettings settings;
    settings.modules = &RegisterSecondThing;
    Engine next(settings);
    EXPECT_TRUE(next.registration());
    ASSERT_NE(next.types().Find("Thing"), nullptr);
    EXPECT_EQ(next.types().Find("Thing")->type, std::type_index(typeid(SecondThing)));
    EXPECT_EQ(next.types().Find(typeid(FirstThing)), nullptr);
}

}  // namespace
}  // namespace sl::test
