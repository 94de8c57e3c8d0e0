#pragma once
// A test executable registers the modules it uses once, before its first test:
//
//   SL_TEST_REGISTRATION(sl::RegisterRender(registry); sl::RegisterUi(registry));
//
// A registration error (a name taken twice) fails the run before any test.
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include <engine/core/Registry.h>

namespace sl::test {

class Registration : public ::testing::Environment {
  public:
    explicit Registration(std::function<void(Registry&)> add) : add_(std::move(add)) {}
    void SetUp() override {
        Registry registry;
        add_(registry);
        ASSERT_TRUE(registry.errors().empty()) << registry.status().error();
    }

  private:
    std::function<void(Registry&)> add_;
};

}  // namespace sl::test

#define SL_TEST_REGISTRATION(...)                                              \
    [[maybe_unused]] static ::testing::Environment* const slTestRegistration = \
        ::testing::AddGlobalTestEnvironment(                                   \
            new ::sl::test::Registration([](::sl::Registry& registry) { __VA_ARGS__; }))
