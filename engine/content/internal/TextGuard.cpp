#include <engine/content/internal/TextGuard.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace sl::content {

namespace {

// One UTF-8 sequence at `at`: its code point (or 0xFFFD when malformed) and length.
char32_t Decode(std::string_view text, size_t at, size_t& length) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    length = 1;
    if (need == 1 || at + need > text.size()) return 0xFFFD;
    char32_t c = lead & (0x7F >> need);
    for (size_t i = 1; i < need; ++i) {
        unsigned char b = static_cast<unsigned char>(text[at + i]);
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (b & 0x3F);
    }
    length = need;
    return c;
}

std::string Describe(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

}  // namespace

std::optional<ContentError> FindUnsafeText(std::string_view text, const std::string& file) {
    enum class In { Text, Comment, Basic, Literal, LongBasic, LongLiteral };
    In in = In::Text;
    int line = 1, column = 1;  // columns count code points, as the parser's do
    size_t i = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // a byte-order mark, which the parser skips
    auto starts = [&](std::string_view s) { return text.substr(i, s.size()) == s; };
    auto advance = [&](size_t bytes) {
        for (size_t end = std::min(i + bytes, text.size()); i < end; ++i) {
            unsigned char b = static_cast<unsigned char>(text[i]);
            if (b == '\n') {
                ++line;
                column = 1;
            } else if ((b & 0xC0) != 0x80) {
                ++column;
            }
        }
    };
    auto unsafe = [&](const char* what) {
        size_t length = 1;
        return ContentError{{file, line, column}, std::string("expected ") + what + ", found " + Describe(Decode(text, i, length))};
    };
    auto isAscii = [&](size_t at) { return at < text.size() && static_cast<unsigned char>(text[at]) < 0x80; };

    char lastSignificant = '\n';
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            if (in == In::Text) return unsafe("ASCII outside strings and comments");
            advance(1);
            continue;
        }
        switch (in) {
            case In::Text:
                // A value that starts with a digit or a sign is scanned ahead, quotes and all, up to
                // a terminator, for up to 127 characters.
                if ((std::isdigit(c) || c == '+' || c == '-') &&
                    (lastSignificant == '=' || lastSignificant == '[' || lastSignificant == ',')) {
                    size_t j = i;
                    for (int count = 0; j < text.size() && count < 128; ++count) {
                        unsigned char d = static_cast<unsigned char>(text[j]);
                        if (d >= 0x80) {
                            advance(j - i);
                            return unsafe("a number, a date or a time here");
                        }
                        if (d == ' ' || d == '\t' || (d >= '\n' && d <= '\r') || d == ']' || d == '}' || d == ',' || d == '#') break;
                        ++j;
                    }
                }
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '#') lastSignificant = static_cast<char>(c);
                if (c == '#') {
                    in = In::Comment;
                } else if (starts("\"\"\"")) {
                    in = In::LongBasic;
                    advance(3);
                    continue;
                } else if (starts("'''")) {
                    in = In::LongLiteral;
                    advance(3);
                    continue;
                } else if (c == '"') {
                    in = In::Basic;
                } else if (c == '\'') {
                    in = In::Literal;
                }
                break;
            case In::Comment:
                if (c == '\n') in = In::Text;
                break;
            case In::Basic:
                if (c == '\\' && isAscii(i + 1) && text[i + 1] != '\n') {
                    advance(2);  // an escape, perhaps of a quote
                    continue;
                }
                if (c == '"' || c == '\n') in = In::Text;
                break;
            case In::Literal:
                if (c == '\'' || c == '\n') in = In::Text;
                break;
            case In::LongBasic: {
                if (starts("\"\"\"")) {
                    advance(3);
                    // Up to two more quotes belong to the string.
                    for (int extra = 0; extra < 2 && i < text.size() && text[i] == '"'; ++extra) advance(1);
                    in = In::Text;
                    continue;
                }
                if (c != '\\') break;
                // The parser asks whether what follows a backslash is whitespace, and after a
                // line-ending backslash skips whitespace up to the next character.
                advance(1);
                if (!isAscii(i)) {
                    if (i < text.size()) return unsafe("an escape sequence after a backslash");
                    continue;
                }
                size_t j = i;
                while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
                if (j < text.size() && !isAscii(j)) {
                    advance(j - i);
                    return unsafe("a line break after a backslash and spaces");
                }
                bool lineEnd = j < text.size() && (text[j] == '\n' || (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n'));
                if (lineEnd) {
                    while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) ++j;
                    advance(j - i);
                    if (i < text.size() && !isAscii(i)) return unsafe("an ASCII character after a line-ending backslash");
                } else if (j == i) {
                    advance(1);  // the escaped character
                }
                continue;
            }
            case In::LongLiteral:
                if (starts("'''")) {
                    advance(3);
                    for (int extra = 0; extra < 2 && i < text.size() && text[i] == '\''; ++extra) advance(1);
                    in = In::Text;
                    continue;
                }
                break;
        }
        advance(1);
    }
    return std::nullopt;
}

}  // namespace sl::content
