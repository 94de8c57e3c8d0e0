// Car settings from content: NaN or a value the simulation cannot take (no mass, no top speed) is
// refused with the setting's name, instead of giving a car at NaN and a level stuck in play.
#include <kit/vehicle/CarSettings.h>

#include <gtest/gtest.h>

#include <limits>

namespace sl {
namespace {

struct NoContext : FieldContext {
    Result<Object*> ResolveObject(const Value&) override { return Error{"none"}; }
    Result<std::shared_ptr<Asset>> LoadAsset(std::type_index, const Value&) override {
        return Error{"none"};
    }
};

TEST(CarSettingsContent, NumbersMustBeFiniteAndInTheirRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* key;
        Value value;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {"topSpeed", Value(nan), "topSpeed: expected a finite number, found nan"},
        {"mass", Value(nan), "mass: expected a finite number, found nan"},
        {"engineForce", Value(std::numeric_limits<double>::infinity()),
         "engineForce: expected a finite number, found inf"},
        {"mass", Value(0.0), "mass: expected a number from 1 to 100000, found 0"},
        {"topSpeed", Value(-5.0), "topSpeed: expected a number from 1 to 300, found -5"},
        {"wheelRadius", Value(1e30), "wheelRadius: expected a number from 0.05 to 5, found 1e+30"},
        {"mass", Value(1200.0), ""},
        {"topSpeed", Value(int64_t{40}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        vehicle::CarSettings settings;
        const vehicle::CarSettings before = settings;
        NoContext ctx;
        Status s = FieldCodec<vehicle::CarSettings>::Read(Value(Value::Table{{c.key, c.value}}),
                                                          settings, ctx);
        if (*c.error) {
            ASSERT_FALSE(s.ok());
            EXPECT_EQ(s.error(), c.error);
            EXPECT_EQ(settings.mass, before.mass) << "nothing is taken from a refused table";
            EXPECT_EQ(settings.topSpeed, before.topSpeed);
        } else {
            EXPECT_TRUE(s.ok()) << s.error();
        }
    }
}

}  // namespace
}  // namespace sl
