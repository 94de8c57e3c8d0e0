/*
 * Looks up and changes table entries, and turns values and source positions into text. KindName
 * and ToJson both switch on the variant's index, so their case numbers must follow the order of
 * the types in data_. ToJson calls itself for the items of lists and tables, and sends strings and
 * table keys through JsonQuote.
 */
#include <engine/core/Value.h>

#include <cmath>
#include <cstdio>

namespace sl {

std::string SourceLocation::ToString() const {
    if (file.empty())
        return {};
    return file + ":" + std::to_string(line) + ":" + std::to_string(column);
}

const Value* Value::Find(std::string_view key) const {
    if (!isTable())
        return nullptr;
    // A table is a vector, so the search is linear and the first of two equal keys wins. The
    // returned pointer leads into that vector: a later Set that adds a key may move the entries
    // and leave it dangling.
    for (auto& [k, v] : asTable()) {
        if (k == key)
            return &v;
    }
    return nullptr;
}

void Value::Set(std::string key, Value v) {
    // A value of another kind, a list or a number say, loses its content here and becomes a table.
    if (!isTable())
        data_ = Table{};
    for (auto& [k, existing] : asTable()) {
        // Overwriting in place keeps the key's position in the written order.
        if (k == key) {
            existing = std::move(v);
            return;
        }
    }
    asTable().emplace_back(std::move(key), std::move(v));
}

const char* Value::KindName() const {
    switch (data_.index()) {
        case 0:
            return "nothing";
        case 1:
            return "a flag";
        case 2:
            return "an integer";
        case 3:
            return "a number";
        case 4:
            return "a string";
        case 5:
            return "a list";
        case 6:
            return "a table";
    }
    return "?";
}

std::string JsonQuote(std::string_view s) {
    std::string out = "\"";
    for (char ch : s) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character below.
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

std::string Value::ToJson() const {
    switch (data_.index()) {
        case 0:
            return "null";
        case 1:
            return asBool() ? "true" : "false";
        case 2:
            return std::to_string(asInt());
        case 3: {
            double d = std::get<double>(data_);
            // JSON has no way to write NaN or infinity.
            if (!std::isfinite(d))
                return "null";
            char buf[32];
            // Six significant digits: 0.25 stays 0.25, 1234567.0 becomes 1.23457e+06.
            std::snprintf(buf, sizeof buf, "%.6g", d);
            return buf;
        }
        case 4:
            return JsonQuote(asString());
        case 5: {
            std::string out = "[";
            for (size_t i = 0; i < asList().size(); ++i) {
                if (i)
                    out += ",";
                out += asList()[i].ToJson();
            }
            return out + "]";
        }
        case 6: {
            std::string out = "{";
            bool first = true;
            for (auto& [k, v] : asTable()) {
                if (!first)
                    out += ",";
                first = false;
                out += JsonQuote(k) + ":" + v.ToJson();
            }
            return out + "}";
        }
    }
    return "null";
}

}  // namespace sl
