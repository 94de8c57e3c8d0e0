#pragma once
// How a field's C++ type reads from and writes to a content Value. Specialise FieldCodec<T> for a
// new field type; asset types (derived from Asset) and enums registered with
// TypeRegistry::RegisterEnum work without one.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <engine/core/Asset.h>
#include <engine/core/Color.h>
#include <engine/core/Handle.h>
#include <engine/core/Result.h>
#include <engine/core/Value.h>

namespace sl {

class Object;
class Component;
class TypeRegistry;

// What a field reader needs from whoever loads the content: references to objects and assets.
class FieldContext {
  public:
    virtual ~FieldContext() = default;
    // An object reference as written in content (a path in the scene).
    virtual Result<Object*> ResolveObject(const Value& reference) = 0;
    // An asset reference (a path under content/); loaded once and shared.
    virtual Result<std::shared_ptr<Asset>> LoadAsset(std::type_index kind,
                                                     const Value& reference) = 0;
    // A component reference: the first component on the referenced object that `matches` accepts
    // (`type` is the wanted type). The default resolves the object and searches its components.
    virtual Result<Component*> ResolveComponent(const Value& reference, std::type_index type,
                                                bool (*matches)(const Component&));
    // True while content is checked before any object exists (scene preparation): references are
    // resolved and type-checked but come back empty, so a codec must not dereference them.
    virtual bool checkOnly() const { return false; }
    // The component types and enum names the content is read with: the loading engine's. Null
    // when the reader has no engine in hand (enum names then come from the running engine).
    virtual const TypeRegistry* types() const { return nullptr; }
};

// Enum names for content, filled by TypeRegistry::RegisterEnum: the running engine's, for a
// codec with no engine in hand (a value written out, a reader without types()).
const std::vector<std::pair<std::string, int>>* FindEnumNames(std::type_index type);

template <class T, class Enable = void>
struct FieldCodec;

namespace detail {
inline Status Expected(const char* what, const Value& v) {
    return Error{std::string("expected ") + what + ", found " + v.KindName()};
}
Status ReadFloats(const Value& v, float* out, int count, const char* what);
// A number that is finite in T: NaN and infinities (and doubles beyond a float's range) would
// spread through physics and timers without any error.
// The shortest text that reads back as `d` ("nan", "inf" and "-inf" included); whole numbers
// below 10^15 in plain digits.
template <class T>
std::string FormatNumber(T d) {
    static_assert(std::is_floating_point_v<T>);
    if (std::isnan(d))
        return "nan";
    if (std::isinf(d))
        return d > 0 ? "inf" : "-inf";
    if (std::fabs(d) < 1e15 && d == std::trunc(d))
        return std::to_string(static_cast<long long>(d));
    char text[40];
#ifdef __EMSCRIPTEN__
    // The browser build's standard library (libc++ 14) has no floating-point to_chars: the
    // shortest %g that reads back as `d` is the same text.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(d));
        if (static_cast<T>(std::strtod(text, nullptr)) == d)
            break;
    }
    return text;
#else
    auto end = std::to_chars(text, text + sizeof text, d).ptr;
    return std::string(text, end);
#endif
}
template <class T>
Status ReadFinite(const Value& v, T& out) {
    const double d = v.asDouble();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
        return Error{"expected a finite number, found " + FormatNumber(d)};
    }
    out = static_cast<T>(d);
    return {};
}
Value WriteFloats(const float* in, int count);
Status ReadEnum(std::type_index type, const Value& v, int& out, const FieldContext& ctx);
Value WriteEnum(std::type_index type, int value);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static constexpr const char* kind = "flag";
    static Status Read(const Value& v, bool& out, FieldContext&) {
        if (!v.isBool())
            return detail::Expected("true or false", v);
        out = v.asBool();
        return {};
    }
    static Value Write(bool b) { return b; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr const char* kind = "integer";
    static Status Read(const Value& v, T& out, FieldContext&) {
        if (!v.isInt())
            return detail::Expected("an integer", v);
        // Narrowed with a check: 2147483648 must not become a negative int, 4294967311 not 15.
        const int64_t i = v.asInt();
        using L = std::numeric_limits<T>;
        const bool fits =
            std::is_signed_v<T>
                ? (i >= static_cast<int64_t>(L::min()) && i <= static_cast<int64_t>(L::max()))
                : (i >= 0 && static_cast<uint64_t>(i) <= static_cast<uint64_t>(L::max()));
        if (!fits) {
            return Error{"expected an integer from " + std::to_string(L::min()) + " to " +
                         std::to_string(L::max()) + ", found " + std::to_string(i)};
        }
        out = static_cast<T>(i);
        return {};
    }
    static Value Write(T i) { return static_cast<int64_t>(i); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr const char* kind = "number";
    static Status Read(const Value& v, T& out, FieldContext&) {
        if (!v.isNumber())
            return detail::Expected("a number", v);
        return detail::ReadFinite(v, out);
    }
    static Value Write(T d) { return static_cast<double>(d); }
};

template <>
struct FieldCodec<std::string> {
    static constexpr const char* kind = "string";
    static Status Read(const Value& v, std::string& out, FieldContext&) {
        if (!v.isString())
            return detail::Expected("a string", v);
        out = v.asString();
        return {};
    }
    static Value Write(const std::string& s) { return s; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static constexpr const char* kind = "enum";
    static Status Read(const Value& v, T& out, FieldContext& ctx) {
        int i = 0;
        if (Status s = detail::ReadEnum(typeid(T), v, i, ctx); !s)
            return s;
        out = static_cast<T>(i);
        return {};
    }
    static Value Write(T e) { return detail::WriteEnum(typeid(T), static_cast<int>(e)); }
};

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    static constexpr const char* kind = "vector";
    static Status Read(const Value& v, glm::vec<N, float, glm::defaultp>& out, FieldContext&) {
        return detail::ReadFloats(v, &out[0], N, "a list of numbers");
    }
    static Value Write(const glm::vec<N, float, glm::defaultp>& in) {
        return detail::WriteFloats(&in[0], N);
    }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static constexpr const char* kind = "colour";
    static Status Read(const Value& v, Color& out, FieldContext&);
    static Value Write(const Color& c);
};

// Rotations as Euler angles in degrees, [x, y, z].
template <>
struct FieldCodec<glm::quat> {
    static constexpr const char* kind = "rotation";
    static Status Read(const Value& v, glm::quat& out, FieldContext&);
    static Value Write(const glm::quat& q);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr const char* kind = "list";
    static Status Read(const Value& v, std::vector<T>& out, FieldContext& ctx) {
        if (!v.isList())
            return detail::Expected("a list", v);
        std::vector<T> items;
        items.reserve(v.asList().size());
        for (size_t i = 0; i < v.asList().size(); ++i) {
            T item{};
            if (Status s = FieldCodec<T>::Read(v.asList()[i], item, ctx); !s) {
                return Error{"item " + std::to_string(i) + ": " + s.error()};
            }
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return {};
    }
    static Value Write(const std::vector<T>& in) {
        Value::List list;
        for (auto& item : in) list.push_back(FieldCodec<T>::Write(item));
        return list;
    }
};

// Object and component references: a path in the scene. A component reference takes the first
// component of that type on the object. In a check-only read the object comes back null.
std::string ObjectPathOf(const Object* o);
Value ComponentReferenceValue(const Component* c);
Result<Object*> ResolveObjectField(const Value& v, FieldContext& ctx);

template <>
struct FieldCodec<Handle<Object>> {
    static constexpr const char* kind = "object reference";
    static Status Read(const Value& v, Handle<Object>& out, FieldContext& ctx) {
        if (v.isString() && v.asString().empty()) {
            out = nullptr;
            return {};
        }
        auto o = ResolveObjectField(v, ctx);
        if (!o)
            return Error{o.error()};
        out = o.value();
        return {};
    }
    static Value Write(const Handle<Object>& h) { return ObjectPathOf(h.get()); }
};

template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr const char* kind = "component reference";
    static Status Read(const Value& v, Handle<T>& out, FieldContext& ctx);
    static Value Write(const Handle<T>& h) { return ComponentReferenceValue(h.get()); }
};

template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static constexpr const char* kind = "asset";
    static Status Read(const Value& v, std::shared_ptr<T>& out, FieldContext& ctx) {
        if (v.isString() && v.asString().empty()) {
            out = nullptr;
            return {};
        }
        auto asset = ctx.LoadAsset(typeid(T), v);
        if (!asset)
            return Error{asset.error()};
        out = std::dynamic_pointer_cast<T>(asset.value());
        if (!out)
            return Error{"the asset is not of the expected kind"};
        return {};
    }
    static Value Write(const std::shared_ptr<T>& a) { return a ? a->assetPath() : std::string(); }
};

}  // namespace sl

#include <engine/core/Object.h>

namespace sl {
template <class T>
Status FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>>::Read(
    const Value& v, Handle<T>& out, FieldContext& ctx) {
    if (v.isString() && v.asString().empty()) {
        out = nullptr;
        return {};
    }
    auto c = ctx.ResolveComponent(v, typeid(T), [](const Component& any) {
        if constexpr (std::is_same_v<T, Component>) {
            (void)any;
            return true;
        } else {
            return dynamic_cast<const T*>(&any) != nullptr;
        }
    });
    if (!c)
        return Error{c.error()};
    out = static_cast<T*>(c.value());  // null in a check-only read
    return {};
}
}  // namespace sl
