#pragma once
// Settings are content: small TOML files under content/settings/ (links, identifiers, ad network
// configuration). Values are read by dotted key, "links.privacyPolicy".
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include <engine/core/Result.h>
#include <engine/core/Value.h>

namespace sl {

class Engine;

class Settings {
  public:
    // Loads content/settings/NAME.toml (relative to the content root).
    static Result<Settings> Load(const std::filesystem::path& file);
    // The settings file NAME under the engine's content root, loaded once per engine; empty when
    // missing (with a log line).
    static const Settings& Named(Engine& engine, std::string_view name);

    const Value* Find(std::string_view dottedKey) const;
    std::string GetString(std::string_view dottedKey, std::string_view fallback = {}) const;
    int64_t GetInt(std::string_view dottedKey, int64_t fallback = 0) const;
    // An integer from lo to hi. A value of another kind or outside the range is refused alone:
    // logged with its file:line:column, and the fallback used for it.
    int64_t GetIntIn(std::string_view dottedKey, int64_t lo, int64_t hi, int64_t fallback) const;
    double GetNumber(std::string_view dottedKey, double fallback = 0.0) const;
    bool GetBool(std::string_view dottedKey, bool fallback = false) const;
    const Value& root() const { return root_; }

  private:
    Value root_ = Value::Table{};
};

}  // namespace sl
