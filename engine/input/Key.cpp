/*
 * Translates between Key values and lower-case names in both directions, using one table indexed
 * by key value. KeyFromName folds case, tries a few alternative spellings and then searches the
 * table, while KeyName indexes it directly. The enum registration at the end takes its names from
 * the same table, so content and scripts agree on the canonical spellings.
 */
#include <engine/input/Key.h>

#include <array>
#include <string>

namespace sl {
namespace {

// Slot 0, Key::None, stays empty. A key added to the enum needs a set line here too; without one
// KeyName gives "" and KeyFromName cannot find it.
struct NameTable {
    std::array<std::string, static_cast<size_t>(Key::Count)> names;

    NameTable() {
        auto set = [&](Key k, std::string n) { names[static_cast<size_t>(k)] = std::move(n); };
        // The three loops rely on consecutive enumerators: Key::A + 2 is Key::C and gets "c", and
        // Key::F1 + 4 is Key::F5 and gets "f5".
        for (int i = 0; i < 26; ++i)
            set(static_cast<Key>(static_cast<int>(Key::A) + i), std::string(1, char('a' + i)));
        for (int i = 0; i < 10; ++i) {
            set(static_cast<Key>(static_cast<int>(Key::Alpha0) + i), std::string(1, char('0' + i)));
            set(static_cast<Key>(static_cast<int>(Key::Keypad0) + i),
                "keypad " + std::to_string(i));
        }
        for (int i = 0; i < 12; ++i)
            set(static_cast<Key>(static_cast<int>(Key::F1) + i), "f" + std::to_string(i + 1));
        set(Key::Up, "up");
        set(Key::Down, "down");
        set(Key::Left, "left");
        set(Key::Right, "right");
        set(Key::Space, "space");
        set(Key::Enter, "enter");
        set(Key::Escape, "escape");
        set(Key::Tab, "tab");
        set(Key::Backspace, "backspace");
        set(Key::Delete, "delete");
        set(Key::Insert, "insert");
        set(Key::Home, "home");
        set(Key::End, "end");
        set(Key::PageUp, "page up");
        set(Key::PageDown, "page down");
        set(Key::LeftShift, "left shift");
        set(Key::RightShift, "right shift");
        set(Key::LeftControl, "left ctrl");
        set(Key::RightControl, "right ctrl");
        set(Key::LeftAlt, "left alt");
        set(Key::RightAlt, "right alt");
        set(Key::Minus, "-");
        set(Key::Equals, "=");
        set(Key::LeftBracket, "[");
        set(Key::RightBracket, "]");
        set(Key::Semicolon, ";");
        set(Key::Quote, "'");
        set(Key::Comma, ",");
        set(Key::Period, ".");
        set(Key::Slash, "/");
        set(Key::Backslash, "\\");
        set(Key::Backquote, "`");
        set(Key::KeypadEnter, "keypad enter");
        set(Key::KeypadPlus, "keypad +");
        set(Key::KeypadMinus, "keypad -");
        set(Key::KeypadMultiply, "keypad *");
        set(Key::KeypadDivide, "keypad /");
        set(Key::KeypadPeriod, "keypad .");
    }
};

// Built on the first call, so it is ready even if another static initialiser asks for a name, and
// the views KeyName hands out stay valid while the program runs.
const NameTable& Names() {
    static const NameTable table;
    return table;
}

// Folds ASCII letters only, whatever the locale; other bytes pass through unchanged.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

Key KeyFromName(std::string_view name) {
    std::string n = Lower(name);
    // An empty name must not reach the search, where it would match a key whose slot was left
    // empty.
    if (n.empty())
        return Key::None;
    // Other spellings people write.
    if (n == "return")
        return Key::Enter;
    // Key::Back has the same value as Key::Escape, so KeyName gives "escape" for a key found as
    // "back".
    if (n == "back" || n == "esc")
        return Key::Back;
    if (n == "left control")
        return Key::LeftControl;
    if (n == "right control")
        return Key::RightControl;
    if (n == "[0]" || n == "[1]" || n == "[2]" || n == "[3]" || n == "[4]" || n == "[5]" ||
        n == "[6]" || n == "[7]" || n == "[8]" || n == "[9]") {
        // The digit is the middle character: "[7]" gives Keypad0 + 7, Keypad7. A lone "[" is not
        // caught here and finds LeftBracket in the table.
        return static_cast<Key>(static_cast<int>(Key::Keypad0) + (n[1] - '0'));
    }
    const auto& names = Names().names;
    for (size_t i = 1; i < names.size(); ++i) {
        if (names[i] == n)
            return static_cast<Key>(i);
    }
    return Key::None;
}

std::string_view KeyName(Key key) {
    auto i = static_cast<size_t>(key);
    // Key::Count and values cast from beyond it give an empty view instead of reading past the
    // table.
    if (i >= static_cast<size_t>(Key::Count))
        return {};
    return Names().names[i];
}

}  // namespace sl

#include <engine/core/TypeRegistry.h>

// Key fields in content take the key names above.
SL_REGISTRATION(sl::Key) {
    std::vector<std::pair<std::string, int>> names;
    // None is spelled out as "none" because its table slot is empty. The alternative spellings,
    // such as "return", are not registered here.
    for (int k = 0; k < static_cast<int>(sl::Key::Count); ++k) {
        names.emplace_back(
            k == 0 ? std::string("none") : std::string(sl::KeyName(static_cast<sl::Key>(k))), k);
    }
    registry.Check(registry.types().RegisterEnum<sl::Key>(std::move(names)));
}
