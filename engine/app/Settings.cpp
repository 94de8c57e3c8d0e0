/*
 * Load turns a TOML file into a tree of Values, and Named keeps one such tree per name for each
 * engine. The getters look up a dotted key through Find and return the caller's fallback when the
 * key is missing or holds another type. Only GetIntIn logs such a mismatch, using the source
 * location FromToml stored in the value.
 */
#include <engine/app/Settings.h>

#include <map>

#include <toml++/toml.h>

#include <engine/core/Assets.h>
#include <engine/core/Engine.h>
#include <engine/core/Log.h>

namespace sl {

namespace {
// Converts depth first, so nested entries carry their own line and column too. A TOML date or time
// matches no branch and stays a default Value with a location.
Value FromToml(const toml::node& node, const std::string& file) {
    Value v;
    if (auto* t = node.as_table()) {
        Value::Table table;
        for (auto& [k, child] : *t) table.emplace_back(std::string(k.str()), FromToml(child, file));
        v = Value(std::move(table));
    } else if (auto* a = node.as_array()) {
        Value::List list;
        for (auto& child : *a) list.push_back(FromToml(child, file));
        v = Value(std::move(list));
    } else if (auto* s = node.as_string()) {
        v = Value(s->get());
    } else if (auto* i = node.as_integer()) {
        v = Value(static_cast<int64_t>(i->get()));
    } else if (auto* f = node.as_floating_point()) {
        v = Value(f->get());
    } else if (auto* b = node.as_boolean()) {
        v = Value(b->get());
    }
    // Set last, because the branches above replace v as a whole.
    v.location = {file, static_cast<int>(node.source().begin.line),
                  static_cast<int>(node.source().begin.column)};
    return v;
}
}  // namespace

Result<Settings> Settings::Load(const std::filesystem::path& file) {
    // A pipe or device would block the reader forever.
    std::error_code ec;
    // A missing file passes this test and fails in parse_file, where the catch below turns the
    // exception into an Error. The error_code overloads keep these two checks from throwing.
    if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) {
        return Error{file.string() + ": not a regular file"};
    }
    try {
        toml::table parsed = toml::parse_file(file.string());
        Settings s;
        s.root_ = FromToml(parsed, file.string());
        return s;
    } catch (const toml::parse_error& err) {
        return Error{file.string() + ":" + std::to_string(err.source().begin.line) + ":" +
                     std::to_string(err.source().begin.column) + ": " +
                     std::string(err.description())};
    }
}

namespace {
// The files an engine has read so far, by name, each once.
struct NamedSettings {
    // Map entries stay in place as others are added, so references handed out by Named remain
    // valid. std::less<> allows a lookup by string_view without building a string.
    std::map<std::string, Settings, std::less<>> loaded;
};
}  // namespace

const Settings& Settings::Named(Engine& engine, std::string_view name) {
    auto& loaded = engine.GetOrMake<NamedSettings>().loaded;
    if (auto it = loaded.find(name); it != loaded.end())
        return it->second;
    Settings s;
    // Through the asset root's rules: no link out of the content folder.
    auto resolved = engine.assets().Resolve("settings/" + std::string(name) + ".toml");
    auto r = resolved ? Load(resolved.value()) : Result<Settings>(Error{resolved.error()});
    if (r) {
        s = std::move(r.value());
    } else {
        LogWarning("APP: settings '" + std::string(name) + "' not loaded: " + r.error());
    }
    // A failed load is stored as well, as default settings: the warning comes once per engine and
    // name, and the file is not tried again.
    return loaded.emplace(std::string(name), std::move(s)).first->second;
}

// For "a.b.c" the loop looks up "a", then "b" inside it, then "c". A missing part makes `at` null
// and ends the walk; an empty key returns the root.
const Value* Settings::Find(std::string_view dottedKey) const {
    const Value* at = &root_;
    while (at && !dottedKey.empty()) {
        size_t dot = dottedKey.find('.');
        at = at->Find(dottedKey.substr(0, dot));
        dottedKey = dot == std::string_view::npos ? std::string_view{} : dottedKey.substr(dot + 1);
    }
    return at;
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) const {
    const Value* v = Find(key);
    return v && v->isString() ? v->asString() : std::string(fallback);
}

int64_t Settings::GetInt(std::string_view key, int64_t fallback) const {
    const Value* v = Find(key);
    return v && v->isInt() ? v->asInt() : fallback;
}

// Both bounds are inclusive: for 1 to 8, 8 is accepted while 9 is logged and replaced by the
// fallback. A missing key is not logged, and the fallback itself is not checked against the range.
int64_t Settings::GetIntIn(std::string_view key, int64_t lo, int64_t hi, int64_t fallback) const {
    const Value* v = Find(key);
    if (!v)
        return fallback;
    if (v->isInt() && v->asInt() >= lo && v->asInt() <= hi)
        return v->asInt();
    std::string found = v->isInt()      ? std::to_string(v->asInt())
                        : v->isNumber() ? "a fraction"
                        : v->isString() ? "a string"
                                        : "another kind of value";
    LogWarning("APP: " + v->location.ToString() + ": " + std::string(key) +
               ": expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi) +
               ", found " + found + "; using " + std::to_string(fallback));
    return fallback;
}

double Settings::GetNumber(std::string_view key, double fallback) const {
    const Value* v = Find(key);
    return v && v->isNumber() ? v->asDouble() : fallback;
}

bool Settings::GetBool(std::string_view key, bool fallback) const {
    const Value* v = Find(key);
    return v && v->isBool() ? v->asBool() : fallback;
}

}  // namespace sl
