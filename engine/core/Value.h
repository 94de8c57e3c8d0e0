#pragma once
// A value as content writes it (a scene file's field, a script's argument): nothing, a flag, an
// integer, a number, a string, a list or a table, with the place in the file it came from.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sl {

struct SourceLocation {
    std::string file;
    int line = 0;
    int column = 0;
    // "file:line:column", or "" when unknown.
    std::string ToString() const;
};

class Value {
  public:
    using List = std::vector<Value>;
    using Table = std::vector<std::pair<std::string, Value>>;  // in written order

    Value() = default;
    Value(bool b) : data_(b) {}
    Value(int i) : data_(static_cast<int64_t>(i)) {}
    Value(int64_t i) : data_(i) {}
    Value(double d) : data_(d) {}
    Value(float f) : data_(static_cast<double>(f)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(List l) : data_(std::move(l)) {}
    Value(Table t) : data_(std::move(t)) {}

    bool isNull() const { return data_.index() == 0; }
    bool isBool() const { return data_.index() == 1; }
    bool isInt() const { return data_.index() == 2; }
    bool isDouble() const { return data_.index() == 3; }
    bool isNumber() const { return isInt() || isDouble(); }
    bool isString() const { return data_.index() == 4; }
    bool isList() const { return data_.index() == 5; }
    bool isTable() const { return data_.index() == 6; }

    bool asBool() const { return std::get<bool>(data_); }
    int64_t asInt() const { return std::get<int64_t>(data_); }
    double asDouble() const {
        return isInt() ? static_cast<double>(asInt()) : std::get<double>(data_);
    }
    const std::string& asString() const { return std::get<std::string>(data_); }
    const List& asList() const { return std::get<List>(data_); }
    List& asList() { return std::get<List>(data_); }
    const Table& asTable() const { return std::get<Table>(data_); }
    Table& asTable() { return std::get<Table>(data_); }

    // Table look-up; null when absent or not a table.
    const Value* Find(std::string_view key) const;
    void Set(std::string key, Value v);

    // "an integer", "a string", ... for error messages.
    const char* KindName() const;
    // Compact JSON for dumps.
    std::string ToJson() const;

    SourceLocation location;

  private:
    std::variant<std::monostate, bool, int64_t, double, std::string, List, Table> data_;
};

// JSON string literal with escapes.
std::string JsonQuote(std::string_view s);

}  // namespace sl
