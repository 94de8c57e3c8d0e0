#pragma once
// A handler call that content wires to a button, toggle or slider: a target object, a component
// type on it, one of that type's registered handlers and, optionally, a fixed argument. It goes
// through the type registry, so any registered handler can be bound from a scene file:
//
//   onClick = [ { target = "GameManager", component = "GameManager", handler = "PauseButton" },
//               { target = "LevelManager", component = "LevelManager", handler = "PlayLevel",
//               argument = 3 } ]
//
// A toggle or slider passes its new value to handlers that take an argument when the entry has
// none of its own. Bad entries (unknown type or handler, an argument where none is taken) are
// refused when the content loads; a target destroyed since then is reported when invoked.
#include <string>
#include <vector>

#include <engine/core/FieldCodec.h>
#include <engine/core/Handle.h>
#include <engine/core/Result.h>
#include <engine/core/Value.h>

namespace sl::ui {

struct UiCall {
    ObjectHandle target;
    std::string targetPath;  // as written, for messages
    std::string component;
    std::string handler;
    bool hasArgument = false;
    Value argument;

    // Calls the handler. `value` is what a toggle or slider passes; null for buttons.
    Status Invoke(const Value& value = Value()) const;
};

// Calls every entry in order; failures are logged with `who` and do not stop the rest.
void InvokeAll(const std::vector<UiCall>& calls, const Value& value, const std::string& who);

}  // namespace sl::ui

namespace sl {

template <>
struct FieldCodec<ui::UiCall> {
    static constexpr const char* kind = "handler call";
    static Status Read(const Value& v, ui::UiCall& out, FieldContext& ctx);
    static Value Write(const ui::UiCall& call);
};

}  // namespace sl
