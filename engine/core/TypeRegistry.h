#pragma once
// The one registry of component types: a name, a factory, the fields content may set and the
// handlers buttons and scripts may call, each by name. Scene loading, the automation driver and UI
// buttons all go through it. A component type's description is written next to its class:
//
//   SL_REGISTER_COMPONENT(GameManager, "GameManager") {
//       SL_FIELD(totalLevels);
//       type.Handler("PauseButton", &GameManager::PauseButton);
//   }
//
// and its module's Register function adds it (`registry.Add<GameManager>()`, see Registry.h).
// SL_FIELD names a field after its member, so the two cannot drift apart; `type.Field("name",
// &T::member)` is for the few fields whose content name differs from the member.
#include <functional>
#include <map>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <engine/core/Component.h>
#include <engine/core/FieldCodec.h>
#include <engine/core/FieldCopy.h>
#include <engine/core/Registry.h>
#include <engine/core/Value.h>

namespace sl {

struct FieldInfo {
    std::string name;
    std::string kind;  // "integer", "object reference", ... for messages
    std::function<Status(Component&, const Value&, FieldContext&)> read;
    std::function<Value(const Component&)> write;
    // Reads into a temporary without touching a component: checks content before loading it.
    std::function<Status(const Value&, FieldContext&)> check;
    // Copies the field from a component into another of its type (FieldCopy.h).
    std::function<void(const Component& from, Component& to, const CopyReferences&)> copy;
};

struct HandlerInfo {
    std::string name;
    bool takesArgument = false;
    // Returns what the handler returned (null for void handlers) or an error for a bad argument.
    std::function<Result<Value>(Component&, const Value& argument, FieldContext* ctx)> call;
};

class TypeRegistry;

struct ComponentType {
    std::string name;
    const TypeRegistry* registry = nullptr;  // resolves `base`
    RegistrationPlace place;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<HandlerInfo> handlers;
    std::type_index base = typeid(void);

    // Own fields first, then the base type's.
    const FieldInfo* FindField(std::string_view field) const;
    const HandlerInfo* FindHandler(std::string_view handler) const;
    std::vector<const FieldInfo*> AllFields() const;
    bool IsA(std::type_index other) const;
};

template <class T>
class TypeBuilder;

class TypeRegistry {
  public:
    // Fails, keeping the first, when another place has registered the name.
    template <class T>
    Status Add(std::string name, void (*describe)(TypeBuilder<T>&),
               std::source_location where = std::source_location::current());

    // The names content may use for an enum's values.
    template <class E>
    Status RegisterEnum(std::vector<std::pair<std::string, int>> names,
                        std::source_location where = std::source_location::current()) {
        return AddEnum(typeid(E), std::move(names), where);
    }
    const std::vector<std::pair<std::string, int>>* EnumNames(std::type_index type) const;

    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(std::type_index type) const;
    std::vector<const ComponentType*> All() const;

    // Creates a component by type name and attaches it; null if the name is unknown.
    Component* AddTo(Object& object, std::string_view typeName) const;
    // Fields of a component as a table, for dumps.
    Value DumpFields(const Component& component) const;
    // Copies every field described for `from`'s type and its base types into `to`, a component
    // of the same type, re-pointing references through `references`. False (nothing copied)
    // when the type is not registered or `to` is of another type.
    bool CopyFields(const Component& from, Component& to, const CopyReferences& references) const;

  private:
    struct EnumEntry {
        std::vector<std::pair<std::string, int>> names;
        RegistrationPlace place;
    };
    Status AddEnum(std::type_index type, std::vector<std::pair<std::string, int>> names,
                   std::source_location where);

    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
    std::map<std::type_index, ComponentType*> byType_;
    std::map<std::type_index, EnumEntry> enums_;
};

template <class T>
class TypeBuilder {
  public:
    using Type = T;

    TypeBuilder(TypeRegistry& registry, ComponentType& type) : registry_(registry), type_(type) {}

    // Names for an enum the type's fields use.
    template <class E>
    TypeBuilder& Enum(std::vector<std::pair<std::string, int>> names,
                      std::source_location where = std::source_location::current()) {
        if (Status s = registry_.RegisterEnum<E>(std::move(names), where); !s && status_)
            status_ = s;
        return *this;
    }
    // The first registration that failed while describing the type.
    const Status& status() const { return status_; }

    template <class F>
    TypeBuilder& Field(std::string name, F T::*member) {
        FieldInfo info;
        info.name = std::move(name);
        info.kind = FieldCodec<F>::kind;
        info.read = [member](Component& c, const Value& v, FieldContext& ctx) {
            return FieldCodec<F>::Read(v, static_cast<T&>(c).*member, ctx);
        };
        info.write = [member](const Component& c) {
            return FieldCodec<F>::Write(static_cast<const T&>(c).*member);
        };
        if constexpr (std::is_default_constructible_v<F>)
            info.check = &CheckValue<F>;
        static_assert(std::is_copy_assignable_v<F>, "a described field is copied with its object");
        info.copy = [member](const Component& from, Component& to, const CopyReferences& refs) {
            F& field = static_cast<T&>(to).*member;
            field = static_cast<const T&>(from).*member;
            FieldCopy<F>::Remap(field, refs);
        };
        type_.fields.push_back(std::move(info));
        return *this;
    }

    // Holds the number field added last to min..max: content outside (NaN included) is refused
    // with the range, so the range is documented where the field is and --check-content reports
    // a value outside it as file:line:column.
    TypeBuilder& Range(double min, double max) {
        if (type_.fields.empty())
            return *this;
        FieldInfo& f = type_.fields.back();
        auto inRange = [min, max](const Value& v) -> Status {
            if (v.isNumber() && !(v.asDouble() >= min && v.asDouble() <= max)) {
                return Error{"expected a number from " + detail::FormatNumber(min) + " to " +
                             detail::FormatNumber(max) + ", found " +
                             detail::FormatNumber(v.asDouble())};
            }
            return {};
        };
        f.read = [read = f.read, inRange](Component& c, const Value& v,
                                          FieldContext& ctx) -> Status {
            if (Status s = inRange(v); !s)
                return s;
            return read(c, v, ctx);
        };
        if (f.check) {
            f.check = [check = f.check, inRange](const Value& v, FieldContext& ctx) -> Status {
                if (Status s = inRange(v); !s)
                    return s;
                return check(v, ctx);
            };
        }
        return *this;
    }

    // A field read and written through member functions (for values with side effects).
    template <class F>
    TypeBuilder& Property(std::string name, F (T::*get)() const, void (T::*set)(F)) {
        using D = std::decay_t<F>;
        FieldInfo info;
        info.name = std::move(name);
        info.kind = FieldCodec<D>::kind;
        info.read = [set](Component& c, const Value& v, FieldContext& ctx) -> Status {
            D value{};
            if (Status s = FieldCodec<D>::Read(v, value, ctx); !s)
                return s;
            (static_cast<T&>(c).*set)(value);
            return {};
        };
        info.write = [get](const Component& c) {
            return FieldCodec<D>::Write((static_cast<const T&>(c).*get)());
        };
        info.check = &CheckValue<D>;
        info.copy = [get, set](const Component& from, Component& to, const CopyReferences& refs) {
            D value = (static_cast<const T&>(from).*get)();
            FieldCopy<D>::Remap(value, refs);
            (static_cast<T&>(to).*set)(value);
        };
        type_.fields.push_back(std::move(info));
        return *this;
    }
    template <class F>
    TypeBuilder& Property(std::string name, const F& (T::*get)() const, void (T::*set)(const F&)) {
        FieldInfo info;
        info.name = std::move(name);
        info.kind = FieldCodec<F>::kind;
        info.read = [set](Component& c, const Value& v, FieldContext& ctx) -> Status {
            F value{};
            if (Status s = FieldCodec<F>::Read(v, value, ctx); !s)
                return s;
            (static_cast<T&>(c).*set)(value);
            return {};
        };
        info.write = [get](const Component& c) {
            return FieldCodec<F>::Write((static_cast<const T&>(c).*get)());
        };
        info.check = &CheckValue<F>;
        info.copy = [get, set](const Component& from, Component& to, const CopyReferences& refs) {
            F value = (static_cast<const T&>(from).*get)();
            FieldCopy<F>::Remap(value, refs);
            (static_cast<T&>(to).*set)(value);
        };
        type_.fields.push_back(std::move(info));
        return *this;
    }

    template <class R>
    TypeBuilder& Handler(std::string name, R (T::*fn)()) {
        HandlerInfo info;
        info.name = std::move(name);
        info.call = [fn](Component& c, const Value&, FieldContext*) -> Result<Value> {
            if constexpr (std::is_void_v<R>) {
                (static_cast<T&>(c).*fn)();
                return Value{};
            } else {
                return FieldCodec<std::decay_t<R>>::Write((static_cast<T&>(c).*fn)());
            }
        };
        type_.handlers.push_back(std::move(info));
        return *this;
    }

    template <class R, class A>
    TypeBuilder& Handler(std::string name, R (T::*fn)(A)) {
        using D = std::decay_t<A>;
        HandlerInfo info;
        info.name = std::move(name);
        info.takesArgument = true;
        info.call = [fn](Component& c, const Value& arg, FieldContext* ctx) -> Result<Value> {
            D value{};
            struct NoRefs final : FieldContext {
                Result<Object*> ResolveObject(const Value&) override {
                    return Error{"references are not available here"};
                }
                Result<std::shared_ptr<Asset>> LoadAsset(std::type_index, const Value&) override {
                    return Error{"assets are not available here"};
                }
            } none;
            if (Status s = FieldCodec<D>::Read(arg, value, ctx ? *ctx : none); !s)
                return Error{s.error()};
            if constexpr (std::is_void_v<R>) {
                (static_cast<T&>(c).*fn)(value);
                return Value{};
            } else {
                return FieldCodec<std::decay_t<R>>::Write((static_cast<T&>(c).*fn)(value));
            }
        };
        type_.handlers.push_back(std::move(info));
        return *this;
    }

    // Fields and handlers of a registered base type apply to this type too.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        type_.base = typeid(B);
        return *this;
    }

  private:
    template <class F>
    static Status CheckValue(const Value& v, FieldContext& ctx) {
        F value{};
        return FieldCodec<F>::Read(v, value, ctx);
    }

    TypeRegistry& registry_;
    ComponentType& type_;
    Status status_;
};

template <class T>
Status TypeRegistry::Add(std::string name, void (*describe)(TypeBuilder<T>&),
                         std::source_location where) {
    RegistrationPlace place{where.file_name(), static_cast<int>(where.line())};
    if (auto it = byName_.find(name); it != byName_.end()) {
        if (it->second->place == place)
            return {};
        return RegisteredTwice("component type '" + name + "'", it->second->place, place);
    }
    auto type = std::make_unique<ComponentType>();
    type->name = name;
    type->registry = this;
    type->place = place;
    type->type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        type->create = [] { return std::unique_ptr<Component>(new T()); };
    }
    TypeBuilder<T> builder(*this, *type);
    if (describe)
        describe(builder);
    byType_.emplace(typeid(T), type.get());
    byName_[std::move(name)] = std::move(type);
    return builder.status();
}

}  // namespace sl

#define SL_CONCAT_INNER(a, b) a##b
#define SL_CONCAT(a, b) SL_CONCAT_INNER(a, b)
// Describes a component type; written in the global namespace (or sl's), with the type's full
// name (`SL_REGISTER_COMPONENT(game::GameManager, "GameManager")`). The module's Register function
// adds it with `registry.Add<Type>()`. The description is `sl::Registration<Type>::Describe`.
#define SL_REGISTER_COMPONENT(Type, Name)                                                      \
    template <>                                                                                \
    void ::sl::Registration<Type>::Describe(::sl::TypeBuilder<Type>& type);                    \
    SL_REGISTRATION(Type) {                                                                    \
        registry.Check(registry.types().Add<Type>(Name, &::sl::Registration<Type>::Describe)); \
    }                                                                                          \
    template <>                                                                                \
    void ::sl::Registration<Type>::Describe([[maybe_unused]] ::sl::TypeBuilder<Type>& type)

// A field named after its member: SL_FIELD(totalLevels) in a type's description.
#define SL_FIELD(member) type.Field(#member, &std::remove_reference_t<decltype(type)>::Type::member)
