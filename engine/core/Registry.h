#pragma once
// What a module adds to the engine's tables: its component types (with their fields and
// handlers), enum names and asset loaders; modules above core add their script commands through
// their own tables in the same call. Each module has one function, `Register<Module>(Registry&)`,
// that runs when an engine is made (EngineSettings::modules: the app's RegisterModules in layer
// order, a test's own list), into that engine's tables. Nothing registers itself from a static
// initialiser, so modules link as static libraries.
//
// A name registered twice from two places is an error naming both places; registering again
// from the same place (a module's function called twice) changes nothing.
#include <string>
#include <vector>

#include <engine/core/Result.h>

namespace sl {

class Assets;
class Engine;
class TypeRegistry;
template <class T>
class TypeBuilder;

// Where a registration is written in the source, for the message when a name is taken twice.
struct RegistrationPlace {
    const char* file = "";
    int line = 0;

    std::string ToString() const { return std::string(file) + ":" + std::to_string(line); }
    bool operator==(const RegistrationPlace& other) const;
};

// Describes a name taken twice ("component type 'Car' is registered twice: at a.cpp:3 and at
// b.cpp:9").
Error RegisteredTwice(const std::string& what, const RegistrationPlace& first,
                      const RegistrationPlace& second);

class Registry {
  public:
    // The engine's tables: what an engine runs with (EngineSettings::modules).
    explicit Registry(Engine& engine);
    // Tables of their own, without an engine (a test of the tables themselves).
    Registry(TypeRegistry& types, Assets& assets) : types_(&types), assets_(&assets) {}

    TypeRegistry& types() const { return *types_; }
    Assets& assets() const { return *assets_; }
    // The engine whose tables these are (its script commands hang on it); null for tables of
    // their own.
    Engine* engine() const { return engine_; }

    // Registers what each `Registration<T>` describes (a component type, an enum's names, ...).
    template <class... T>
    void Add();

    // A registration that failed; the app refuses to start while there is one.
    void Check(const Status& status) {
        if (!status)
            errors_.push_back(status.error());
    }
    const std::vector<std::string>& errors() const { return errors_; }
    // Every error, one per line, or success.
    Status status() const;

  private:
    TypeRegistry* types_;
    Assets* assets_;
    Engine* engine_ = nullptr;
    std::vector<std::string> errors_;
};

// Specialised next to each registered type (SL_REGISTER_COMPONENT, SL_REGISTRATION). A
// component's description is `Describe`, so a type whose described fields are private names
// `friend struct sl::Registration<Type>;`.
template <class T>
struct Registration {
    static void Register(Registry& registry);
    static void Describe(TypeBuilder<T>& type);
};

template <class... T>
void Registry::Add() {
    (Registration<T>::Register(*this), ...);
}

}  // namespace sl

// The registration of one type that is not a component (an enum's names, an asset kind's
// loader), written in the global namespace (or sl's), so a type in a namespace is named with it:
//   SL_REGISTRATION(game::GameState) {
//       registry.Check(registry.types().RegisterEnum<game::GameState>({...}));
//   }
#define SL_REGISTRATION(Type) \
    template <>               \
    void ::sl::Registration<Type>::Register([[maybe_unused]] ::sl::Registry& registry)
