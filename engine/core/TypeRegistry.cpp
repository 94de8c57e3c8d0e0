/*
 * Looks up component types and enum names, and uses their descriptions to create components, dump
 * their fields and copy them. Types are found by content name or by C++ type; field, handler and
 * IsA queries then climb from a type to its registered base, one lookup per level. The second half
 * turns content values into floats, enums, colours, rotations and references and back. Readers
 * report bad content as an error whose text says what was expected, and references are resolved
 * through the FieldContext the caller passes in.
 */
#include <engine/core/TypeRegistry.h>

#include <cstdio>
#include <cstdlib>

#include <engine/core/Engine.h>
#include <engine/core/Object.h>

namespace sl {

const ComponentType* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

// The pointers here are not owned: byName_ holds the types, and this map only gives a second way
// to them.
const ComponentType* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// In name order, since the map is sorted by name, whatever the order of registration.
std::vector<const ComponentType*> TypeRegistry::All() const {
    std::vector<const ComponentType*> out;
    for (auto& [name, type] : byName_) out.push_back(type.get());
    return out;
}

Status TypeRegistry::AddEnum(std::type_index type, std::vector<std::pair<std::string, int>> names,
                             std::source_location where) {
    RegistrationPlace place{where.file_name(), static_cast<int>(where.line())};
    if (auto it = enums_.find(type); it != enums_.end()) {
        // The same source line registering again is harmless and keeps the first names, so a
        // description may run more than once. Another place is an error, and the first entry
        // stays.
        if (it->second.place == place)
            return {};
        std::string first =
            it->second.names.empty() ? std::string("?") : it->second.names.front().first;
        return RegisteredTwice("the enum whose first name is '" + first + "'", it->second.place,
                               place);
    }
    enums_.emplace(type, EnumEntry{std::move(names), place});
    return {};
}

const std::vector<std::pair<std::string, int>>* TypeRegistry::EnumNames(
    std::type_index type) const {
    auto it = enums_.find(type);
    // Points into the map's entry, which adding other enums does not move.
    return it == enums_.end() ? nullptr : &it->second.names;
}

const std::vector<std::pair<std::string, int>>* FindEnumNames(std::type_index type) {
    // A written value and a reader without types() have no engine in hand.
    return Engine::HasCurrent() ? Engine::Current().types().EnumNames(type) : nullptr;
}

// The type's own fields are searched before its base's, so a field described again under the same
// name hides the base's. The base is looked up at each call, so it may be registered after the
// derived type; while it is not registered, the walk ends there.
const FieldInfo* ComponentType::FindField(std::string_view field) const {
    for (const ComponentType* t = this; t;) {
        for (auto& f : t->fields) {
            if (f.name == field)
                return &f;
        }
        t = t->base == typeid(void) || !t->registry ? nullptr : t->registry->Find(t->base);
    }
    return nullptr;
}

const HandlerInfo* ComponentType::FindHandler(std::string_view handler) const {
    for (const ComponentType* t = this; t;) {
        for (auto& h : t->handlers) {
            if (h.name == handler)
                return &h;
        }
        t = t->base == typeid(void) || !t->registry ? nullptr : t->registry->Find(t->base);
    }
    return nullptr;
}

std::vector<const FieldInfo*> ComponentType::AllFields() const {
    std::vector<const FieldInfo*> out;
    for (const ComponentType* t = this; t;) {
        for (auto& f : t->fields) out.push_back(&f);
        t = t->base == typeid(void) || !t->registry ? nullptr : t->registry->Find(t->base);
    }
    return out;
}

// Follows the bases named in descriptions, not C++ inheritance: a base class that was never
// described with Base<B>() or never registered gives false.
bool ComponentType::IsA(std::type_index other) const {
    for (const ComponentType* t = this; t;) {
        if (t->type == other)
            return true;
        t = t->base == typeid(void) || !t->registry ? nullptr : t->registry->Find(t->base);
    }
    return false;
}

Component* TypeRegistry::AddTo(Object& object, std::string_view typeName) const {
    const ComponentType* type = Find(typeName);
    // A known type has no factory when it is abstract or has no default constructor; it too gives
    // null.
    if (!type || !type->create)
        return nullptr;
    return object.AddComponentInstance(type->create());
}

Value TypeRegistry::DumpFields(const Component& component) const {
    Value table = Value::Table{};
    const ComponentType* type = Find(typeid(component));
    if (!type)
        return table;
    for (const FieldInfo* f : type->AllFields()) table.Set(f->name, f->write(component));
    return table;
}

bool TypeRegistry::CopyFields(const Component& from, Component& to,
                              const CopyReferences& references) const {
    const ComponentType* type = Find(typeid(from));
    // The types must match exactly, as each copy function casts both components to the class that
    // described the field.
    if (!type || typeid(from) != typeid(to))
        return false;
    for (const FieldInfo* f : type->AllFields()) {
        if (f->copy)
            f->copy(from, to, references);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Codecs that need a body

namespace detail {

// Items are written as they are read, so a failure can leave `out` partly filled; the colour and
// rotation readers pass a local array and touch their result only on success.
Status ReadFloats(const Value& v, float* out, int count, const char* what) {
    if (!v.isList() || static_cast<int>(v.asList().size()) != count) {
        return Error{std::string("expected ") + what + " (" + std::to_string(count) +
                     " numbers), found " +
                     (v.isList() ? "a list of " + std::to_string(v.asList().size())
                                 : std::string(v.KindName()))};
    }
    for (int i = 0; i < count; ++i) {
        const Value& item = v.asList()[static_cast<size_t>(i)];
        if (!item.isNumber())
            return Expected("a number in the list", item);
        // Positions in the message count from 1.
        if (Status s = ReadFinite(item, out[i]); !s)
            return Error{"item " + std::to_string(i + 1) + ": " + s.error()};
    }
    return {};
}

Value WriteFloats(const float* in, int count) {
    Value::List list;
    for (int i = 0; i < count; ++i) list.push_back(static_cast<double>(in[i]));
    return list;
}

Status ReadEnum(std::type_index type, const Value& v, int& out, const FieldContext& ctx) {
    const auto* names = ctx.types() ? ctx.types()->EnumNames(type) : FindEnumNames(type);
    // An integer is taken as it stands, with or without a name for it, so enums with no registered
    // names can still be read.
    if (v.isInt()) {
        out = static_cast<int>(v.asInt());
        return {};
    }
    if (v.isString() && names) {
        for (auto& [name, value] : *names) {
            if (name == v.asString()) {
                out = value;
                return {};
            }
        }
        std::string all;
        for (auto& [name, value] : *names) all += (all.empty() ? "" : ", ") + name;
        return Error{"expected one of " + all + ", found \"" + v.asString() + "\""};
    }
    return Expected(names ? "a name or an integer" : "an integer", v);
}

// The first name with the value wins when several share it. A value without a name is written as
// an integer, which ReadEnum accepts.
Value WriteEnum(std::type_index type, int value) {
    if (const auto* names = FindEnumNames(type)) {
        for (auto& [name, v] : *names) {
            if (v == value)
                return name;
        }
    }
    return value;
}

}  // namespace detail

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}  // namespace

Status FieldCodec<Color>::Read(const Value& v, Color& out, FieldContext&) {
    if (v.isString()) {
        const std::string& s = v.asString();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
            return Error{"expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\""};
        }
        float c[4] = {1, 1, 1, 1};
        // Each pass reads the two digits after position i: "#ff8000" gives 255, 128 and 0, so 1,
        // about 0.502 and 0. Without a fourth pair alpha keeps its 1.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                return Error{"expected hexadecimal digits in the colour \"" + s + "\""};
            c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return {};
    }
    if (v.isList() && (v.asList().size() == 3 || v.asList().size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        if (Status s = detail::ReadFloats(v, c, static_cast<int>(v.asList().size()), "a colour");
            !s)
            return s;
        out = {c[0], c[1], c[2], c[3]};
        return {};
    }
    return detail::Expected("a colour ([r, g, b, a] or \"#rrggbb\")", v);
}

// Writes a list of four numbers even when the colour was read from a hexadecimal string.
Value FieldCodec<Color>::Write(const Color& c) {
    float f[4] = {c.r, c.g, c.b, c.a};
    return detail::WriteFloats(f, 4);
}

Status FieldCodec<glm::quat>::Read(const Value& v, glm::quat& out, FieldContext&) {
    float e[3];
    if (Status s = detail::ReadFloats(v, e, 3, "Euler angles in degrees"); !s)
        return s;
    // The same angle convention as Transform::SetLocalEulerDegrees.
    out = glm::quat(glm::radians(glm::vec3(e[0], e[1], e[2])));
    return {};
}

Value FieldCodec<glm::quat>::Write(const glm::quat& q) {
    glm::vec3 e = glm::degrees(glm::eulerAngles(q));
    return detail::WriteFloats(&e[0], 3);
}

std::string ObjectPathOf(const Object* o) {
    return o ? o->Path() : std::string();
}

// Only the object's path is written, not which component: reading it back gives the first match on
// that object.
Value ComponentReferenceValue(const Component* c) {
    return c ? c->object().Path() : std::string();
}

Result<Object*> ResolveObjectField(const Value& v, FieldContext& ctx) {
    if (!v.isString())
        return Error{std::string("expected an object path, found ") + v.KindName()};
    auto o = ctx.ResolveObject(v);
    if (!o)
        return Error{o.error()};
    // While content is only being checked, a missing object is no error and comes back as null;
    // otherwise a successful result is never null.
    if (!o.value() && !ctx.checkOnly())
        return Error{"no object at '" + v.asString() + "'"};
    return o.value();
}

Result<Component*> FieldContext::ResolveComponent(const Value& reference, std::type_index type,
                                                  bool (*matches)(const Component&)) {
    auto o = ResolveObjectField(reference, *this);
    if (!o)
        return Error{o.error()};
    if (!o.value())
        return static_cast<Component*>(nullptr);
    // Components waiting to be destroyed are passed over, so a reference does not bind to one
    // about to go. `matches` makes the choice; `type` only supplies the name for the message.
    for (auto& c : o.value()->components()) {
        if (!c->destroyPending() && matches(*c))
            return c.get();
    }
    const ComponentType* wanted = o.value()->engine().types().Find(type);
    return Error{"expected an object with a component of type " +
                 (wanted ? wanted->name : std::string("wanted")) + ", found '" + o.value()->Path() +
                 "' without one"};
}

}  // namespace sl
