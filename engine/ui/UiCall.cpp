/*
 * Reads handler calls from content, runs them and writes them back. Read checks the names against
 * the registry at load, while Invoke looks up the component and handler again by name on each
 * call, because the target's components can change in between. InvokeAll runs a whole list for a
 * control and logs what fails.
 */
#include <engine/ui/UiCall.h>

#include <engine/core/Engine.h>
#include <engine/core/Log.h>
#include <engine/core/Object.h>
#include <engine/core/TypeRegistry.h>

namespace sl::ui {
namespace {

// Returns the first match in component order, by each component's runtime type. IsA also accepts
// derived types, so an entry naming Selectable can be met by a Toggle.
Component* FindComponentOfType(Object& object, const ComponentType& type) {
    for (const auto& c : object.components()) {
        if (c->destroyPending())
            continue;
        const ComponentType* t = object.engine().types().Find(typeid(*c));
        if (t && t->IsA(type.type))
            return c.get();
    }
    return nullptr;
}

}  // namespace

Status UiCall::Invoke(const Value& value) const {
    Object* o = target.get();
    if (!o)
        return Error{"target '" + targetPath + "' no longer exists"};
    const ComponentType* type = o->engine().types().Find(component);
    if (!type)
        return Error{"unknown component type '" + component + "'"};
    Component* c = FindComponentOfType(*o, *type);
    if (!c)
        return Error{"'" + o->Path() + "' has no " + component};
    const ComponentType* actual = o->engine().types().Find(typeid(*c));
    // Searched from the component's own type first, which may be derived from the one the entry
    // names.
    const HandlerInfo* h = actual ? actual->FindHandler(handler) : type->FindHandler(handler);
    if (!h)
        return Error{component + " has no handler '" + handler + "'"};
    Value arg;
    if (h->takesArgument) {
        // The entry's own argument wins: with argument = 3, a toggle's new value is ignored. A
        // button passes null, so an entry without an argument fails here if its handler needs one.
        arg = hasArgument ? argument : value;
        if (arg.isNull())
            return Error{component + "." + handler + " needs an argument"};
    }
    auto r = h->call(*c, arg, nullptr);
    if (!r)
        return Error{component + "." + handler + ": " + r.error()};
    return {};
}

void InvokeAll(const std::vector<UiCall>& calls, const Value& value, const std::string& who) {
    // Copied: a handler may change the list it was called from (or destroy its owner).
    std::vector<UiCall> copy = calls;
    for (const UiCall& call : copy) {
        if (Status s = call.Invoke(value); !s)
            LogWarning("UI: " + who + ": " + s.error());
    }
}

}  // namespace sl::ui

namespace sl {

// Assigns `out` only at the very end, so a refused entry leaves it as it was.
Status FieldCodec<ui::UiCall>::Read(const Value& v, ui::UiCall& out, FieldContext& ctx) {
    if (!v.isTable())
        return detail::Expected("a table { target, component, handler, argument }", v);
    // Refusing unknown keys keeps a misspelled "argument" from being silently dropped.
    for (const auto& [key, item] : v.asTable()) {
        if (key != "target" && key != "component" && key != "handler" && key != "argument") {
            return Error{"unknown key '" + key +
                         "' (expected target, component, handler, argument)"};
        }
    }
    const Value* target = v.Find("target");
    const Value* component = v.Find("component");
    const Value* handler = v.Find("handler");
    if (!target)
        return Error{"the target object is missing (target = \"Path/To/Object\")"};
    if (!component || !component->isString())
        return Error{"the component type is missing (component = \"TypeName\")"};
    if (!handler || !handler->isString())
        return Error{"the handler name is missing (handler = \"Name\")"};

    // Read before the object it names is at hand: the types are the loading engine's.
    const TypeRegistry* types = ctx.types();
    if (!types)
        return Error{"a UI call is read with an engine's component types; this reader has none"};
    const ComponentType* type = types->Find(component->asString());
    if (!type)
        return Error{"unknown component type '" + component->asString() + "'"};
    // Only the named type is known here, so a handler that just a derived type has is refused.
    const HandlerInfo* h = type->FindHandler(handler->asString());
    if (!h)
        return Error{component->asString() + " has no handler '" + handler->asString() + "'"};
    const Value* argument = v.Find("argument");
    // The opposite case, a handler that needs an argument and an entry without one, is let
    // through: a toggle or slider supplies its value when invoked.
    if (argument && !h->takesArgument) {
        return Error{component->asString() + "." + handler->asString() + " takes no argument"};
    }

    // Empty while content is only being checked (FieldContext::checkOnly).
    auto resolved = ResolveObjectField(*target, ctx);
    if (!resolved)
        return Error{"target: " + resolved.error()};
    ui::UiCall call;
    call.target = resolved.value();
    call.targetPath = target->asString();  // a path: ResolveObjectField takes nothing else
    call.component = component->asString();
    call.handler = handler->asString();
    if (argument) {
        call.hasArgument = true;
        call.argument = *argument;
    }
    out = std::move(call);
    return {};
}

Value FieldCodec<ui::UiCall>::Write(const ui::UiCall& call) {
    Value t = Value::Table{};
    Object* o = call.target.get();
    // A live target is written with its current path, which follows renames since loading; once it
    // is gone, the path as read is kept.
    t.Set("target", o ? o->Path() : call.targetPath);
    t.Set("component", call.component);
    t.Set("handler", call.handler);
    // Left out when the entry had none, so that reading it back does not set hasArgument and block
    // the control's own value.
    if (call.hasArgument)
        t.Set("argument", call.argument);
    return t;
}

}  // namespace sl
