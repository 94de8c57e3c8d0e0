#include <engine/content/internal/TextGuard.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace sl::content {

namespace {

// One UTF-8 sequence at `at`: its code point (or 0xFFFD when malformed) and length.
char32_t Decode(std::string_view text, size_t at, size_t& length) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    length = 1;
    if (need == 1 || at + need > text.size())
        return 0xFFFD;
    char32_t c = lead & (0x7F >> need);
    for (size_t i = 1; i < need; ++i) {
        unsigned char b = static_cast<unsigned char>(text[at + i]);
        if ((b & 0xC0) != 0x80)
            return 0xFFFD;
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

// Characters outside strings with nothing to do but be passed over.
constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 'a'; c <= 'z'; ++c) plain[static_cast<size_t>(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c) plain[static_cast<size_t>(c)] = true;
    for (char c : std::string_view("_.:]}")) plain[static_cast<unsigned char>(c)] = true;
    return plain;
}();

}  // namespace

TextScan ScanText(std::string_view text, const std::string& file) {
    TextScan scan;
    enum class In { Text, Comment, Basic, Literal, LongBasic, LongLiteral };
    const size_t n = text.size();
    auto byte = [&](size_t at) { return at < n ? static_cast<unsigned char>(text[at]) : 0; };
    auto starts = [&](size_t at, std::string_view s) { return text.substr(at, s.size()) == s; };
    const size_t first =
        starts(0, "\xEF\xBB\xBF") ? 3 : 0;  // a byte-order mark, which the parser skips
    // Line and column (in code points, as the parser counts them) only once there is a problem.
    auto unsafe = [&](size_t at, const char* what) {
        int line = 1, column = 1;
        for (size_t k = first; k < at; ++k) {
            unsigned char b = static_cast<unsigned char>(text[k]);
            if (b == '\n') {
                ++line;
                column = 1;
            } else if ((b & 0xC0) != 0x80) {
                ++column;
            }
        }
        size_t length = 1;
        return ContentError{
            {file, line, column},
            std::string("expected ") + what + ", found " + Describe(Decode(text, at, length))};
    };

    // "[[node]]" with optional blanks inside, then the end of the line or a comment.
    auto nodeHeader = [&](size_t at) {
        auto blanks = [&](size_t& k) {
            while (byte(k) == ' ' || byte(k) == '\t') ++k;
        };
        size_t k = at;
        if (!starts(k, "[["))
            return false;
        k += 2;
        blanks(k);
        if (!starts(k, "node"))
            return false;
        k += 4;
        blanks(k);
        if (!starts(k, "]]"))
            return false;
        k += 2;
        blanks(k);
        return k >= n || byte(k) == '\n' || byte(k) == '\r' || byte(k) == '#';
    };

    In in = In::Text;
    char lastSignificant = '\n';
    bool lineStart = true;  // only blanks so far on this line, outside any string
    size_t lineBegin = first;
    size_t i = first;
    while (i < n) {
        unsigned char c = byte(i);
        switch (in) {
            case In::Text:
                // Letters, and the punctuation that plays no part here, are most of a file.
                if (kPlain[c]) {
                    lineStart = false;
                    lastSignificant = static_cast<char>(c);
                    ++i;
                    break;
                }
                if (c >= 0x80) {
                    scan.unsafe = unsafe(i, "ASCII outside strings and comments");
                    return scan;
                }
                if (c == '\n') {
                    lineStart = true;
                    lineBegin = i + 1;
                } else if (c != ' ' && c != '\t' && c != '\r') {
                    if (lineStart && c == '[' && nodeHeader(i))
                        scan.nodeHeaders.push_back(lineBegin);
                    lineStart = false;
                }
                // A value that starts with a digit or a sign is scanned ahead, quotes and all, up
                // to a terminator, for up to 127 characters.
                if (((c >= '0' && c <= '9') || c == '+' || c == '-') &&
                    (lastSignificant == '=' || lastSignificant == '[' || lastSignificant == ',')) {
                    for (size_t j = i; j < n && j < i + 128; ++j) {
                        unsigned char d = byte(j);
                        if (d >= 0x80) {
                            scan.unsafe = unsafe(j, "a number, a date or a time here");
                            return scan;
                        }
                        if (d == ' ' || d == '\t' || (d >= '\n' && d <= '\r') || d == ']' ||
                            d == '}' || d == ',' || d == '#') {
                            break;
                        }
                    }
                }
                if (c == '#') {
                    in = In::Comment;
                } else if (c == '"') {
                    in = starts(i, "\"\"\"") ? In::LongBasic : In::Basic;
                    i += in == In::LongBasic ? 2 : 0;
                } else if (c == '\'') {
                    in = starts(i, "'''") ? In::LongLiteral : In::Literal;
                    i += in == In::LongLiteral ? 2 : 0;
                }
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '#')
                    lastSignificant = static_cast<char>(c);
                ++i;
                break;
            // Inside comments and one-line strings only the end matters: skip to it.
            case In::Comment:
                while (i < n && text[i] != '\n') ++i;
                if (i < n) {
                    in = In::Text;
                    lineStart = true;
                    lineBegin = ++i;
                }
                break;
            case In::Basic:
                while (i < n && text[i] != '"' && text[i] != '\\' && text[i] != '\n') ++i;
                if (i >= n)
                    break;
                if (text[i] == '\\') {
                    // An escape, perhaps of a quote.
                    i += byte(i + 1) != 0 && byte(i + 1) < 0x80 && byte(i + 1) != '\n' ? 2 : 1;
                    break;
                }
                in = In::Text;  // the closing quote, or a line break the parser will report
                if (text[i] == '"')
                    ++i;
                break;
            case In::Literal:
                while (i < n && text[i] != '\'' && text[i] != '\n') ++i;
                if (i < n) {
                    in = In::Text;
                    if (text[i] == '\'')
                        ++i;
                }
                break;
            case In::LongBasic: {
                if (c == '"' && starts(i, "\"\"\"")) {
                    i += 3;
                    // Up to two more quotes belong to the string.
                    for (int extra = 0; extra < 2 && byte(i) == '"'; ++extra) ++i;
                    in = In::Text;
                    break;
                }
                if (c != '\\') {
                    ++i;
                    break;
                }
                // The parser asks whether what follows a backslash is whitespace, and after a
                // line-ending backslash skips whitespace up to the next character.
                ++i;
                if (i < n && byte(i) >= 0x80) {
                    scan.unsafe = unsafe(i, "an escape sequence after a backslash");
                    return scan;
                }
                size_t j = i;
                while (byte(j) == ' ' || byte(j) == '\t') ++j;
                if (j < n && byte(j) >= 0x80) {
                    scan.unsafe = unsafe(j, "a line break after a backslash and spaces");
                    return scan;
                }
                if (byte(j) == '\n' || (byte(j) == '\r' && byte(j + 1) == '\n')) {
                    while (byte(j) == ' ' || byte(j) == '\t' || byte(j) == '\r' || byte(j) == '\n')
                        ++j;
                    if (j < n && byte(j) >= 0x80) {
                        scan.unsafe = unsafe(j, "an ASCII character after a line-ending backslash");
                        return scan;
                    }
                    i = j;
                } else if (j == i && i < n) {
                    ++i;  // the escaped character
                }
                break;
            }
            case In::LongLiteral:
                if (c == '\'' && starts(i, "'''")) {
                    i += 3;
                    for (int extra = 0; extra < 2 && byte(i) == '\''; ++extra) ++i;
                    in = In::Text;
                    break;
                }
                ++i;
                break;
        }
    }
    return scan;
}

}  // namespace sl::content
