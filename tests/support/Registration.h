#pragma once
// The modules a test executable's engines run with:
//
//   SL_TEST_REGISTRATION(sl::RegisterRender(registry); sl::RegisterUi(registry));
//
// and an engine made with them:
//
//   sl::Engine engine{sl::test::WithModules()};
//
// Every engine registers them into its own tables when it is made. A registration error (a name
// taken twice) fails the run before any test.
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <engine/core/Engine.h>
#include <engine/core/Registry.h>

namespace sl::test {

using RegisterFn = void (*)(Registry&);

// Every SL_TEST_REGISTRATION of the executable, in the order they were linked in.
inline std::vector<RegisterFn>& Registrations() {
    static std::vector<RegisterFn> all;
    return all;
}

// Runs every SL_TEST_REGISTRATION of the executable into `registry`.
inline void RegisterModules(Registry& registry) {
    for (RegisterFn add : Registrations()) add(registry);
}

// Engine settings with the executable's modules, reading the project's content folder.
inline EngineSettings WithModules(EngineSettings settings = {}) {
    settings.modules = &RegisterModules;
    settings.contentRoot = STUNTLINE_SOURCE_DIR "/content";
    return settings;
}

class Registration : public ::testing::Environment {
  public:
    void SetUp() override {
        Engine engine{WithModules()};
        ASSERT_TRUE(engine.registration().ok()) << engine.registration().error();
    }
};

inline bool AddRegistration(RegisterFn add) {
    Registrations().push_back(add);
    // One check of them all, before the first test.
    static const bool checked = (::testing::AddGlobalTestEnvironment(new Registration), true);
    return checked;
}

}  // namespace sl::test

#define SL_TEST_REGISTRATION(...)                           \
    [[maybe_unused]] static const bool slTestRegistration = \
        ::sl::test::AddRegistration([](::sl::Registry& registry) { __VA_ARGS__; })
