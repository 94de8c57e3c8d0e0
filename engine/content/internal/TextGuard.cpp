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

bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t';
}

// The scan is a small state machine: where it is (plain text, a comment, or one of TOML's four
// string forms) decides what the next bytes mean. Each step moves `i_` on and returns false once
// it has found text the parser must not see (`scan_.unsafe`).
class Scanner {
  public:
    Scanner(std::string_view text, const std::string& file)
        : text_(text), file_(file), n_(text.size()) {
        first_ = Starts(0, "\xEF\xBB\xBF") ? 3 : 0;  // a byte-order mark, which the parser skips
        lineBegin_ = first_;
        i_ = first_;
    }

    TextScan Run() {
        while (i_ < n_) {
            bool safe = true;
            switch (in_) {
                case In::Text:
                    safe = StepText();
                    break;
                case In::Comment:
                    SkipComment();
                    break;
                case In::Basic:
                    StepBasicString();
                    break;
                case In::Literal:
                    SkipLiteralString();
                    break;
                case In::LongBasic:
                    safe = StepLongBasicString();
                    break;
                case In::LongLiteral:
                    StepLongLiteralString();
                    break;
            }
            if (!safe)
                break;
        }
        return std::move(scan_);
    }

  private:
    enum class In { Text, Comment, Basic, Literal, LongBasic, LongLiteral };

    unsigned char Byte(size_t at) const {
        return at < n_ ? static_cast<unsigned char>(text_[at]) : 0;
    }
    bool Starts(size_t at, std::string_view s) const { return text_.substr(at, s.size()) == s; }

    // Records the problem at `at`, with the line and column (in code points, as the parser
    // counts them) worked out only now that there is one.
    bool Unsafe(size_t at, const char* what) {
        int line = 1, column = 1;
        for (size_t k = first_; k < at; ++k) {
            unsigned char b = static_cast<unsigned char>(text_[k]);
            if (b == '\n') {
                ++line;
                column = 1;
            } else if ((b & 0xC0) != 0x80) {
                ++column;
            }
        }
        size_t length = 1;
        scan_.unsafe = ContentError{
            {file_, line, column},
            std::string("expected ") + what + ", found " + Describe(Decode(text_, at, length))};
        return false;
    }

    // "[[node]]" with optional blanks inside, then the end of the line or a comment.
    bool NodeHeaderAt(size_t at) const {
        auto skipBlanks = [&](size_t& k) {
            while (IsBlank(Byte(k))) ++k;
        };
        size_t k = at;
        if (!Starts(k, "[["))
            return false;
        k += 2;
        skipBlanks(k);
        if (!Starts(k, "node"))
            return false;
        k += 4;
        skipBlanks(k);
        if (!Starts(k, "]]"))
            return false;
        k += 2;
        skipBlanks(k);
        return k >= n_ || Byte(k) == '\n' || Byte(k) == '\r' || Byte(k) == '#';
    }

    // Outside strings and comments: keys, punctuation, values. Notes [[node]] headers at the
    // start of a line and where a comment or string begins.
    bool StepText() {
        unsigned char c = Byte(i_);
        // Letters, and the punctuation that plays no part here, are most of a file.
        if (kPlain[c]) {
            lineStart_ = false;
            lastSignificant_ = static_cast<char>(c);
            ++i_;
            return true;
        }
        if (c >= 0x80)
            return Unsafe(i_, "ASCII outside strings and comments");
        if (c == '\n') {
            lineStart_ = true;
            lineBegin_ = i_ + 1;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            if (lineStart_ && c == '[' && NodeHeaderAt(i_))
                scan_.nodeHeaders.push_back(lineBegin_);
            lineStart_ = false;
        }
        if (((c >= '0' && c <= '9') || c == '+' || c == '-') &&
            (lastSignificant_ == '=' || lastSignificant_ == '[' || lastSignificant_ == ',') &&
            !CheckNumberLookAhead()) {
            return false;
        }
        if (c == '#') {
            in_ = In::Comment;
        } else if (c == '"') {
            in_ = Starts(i_, "\"\"\"") ? In::LongBasic : In::Basic;
            i_ += in_ == In::LongBasic ? 2 : 0;
        } else if (c == '\'') {
            in_ = Starts(i_, "'''") ? In::LongLiteral : In::Literal;
            i_ += in_ == In::LongLiteral ? 2 : 0;
        }
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '#')
            lastSignificant_ = static_cast<char>(c);
        ++i_;
        return true;
    }

    // A value that starts with a digit or a sign is scanned ahead by the parser, quotes and all,
    // up to a terminator, for up to 127 characters.
    bool CheckNumberLookAhead() {
        for (size_t j = i_; j < n_ && j < i_ + 128; ++j) {
            unsigned char d = Byte(j);
            if (d >= 0x80)
                return Unsafe(j, "a number, a date or a time here");
            if (d == ' ' || d == '\t' || (d >= '\n' && d <= '\r') || d == ']' || d == '}' ||
                d == ',' || d == '#') {
                break;
            }
        }
        return true;
    }

    // Inside comments and one-line strings only the end matters: skip to it.
    void SkipComment() {
        while (i_ < n_ && text_[i_] != '\n') ++i_;
        if (i_ < n_) {
            in_ = In::Text;
            lineStart_ = true;
            lineBegin_ = ++i_;
        }
    }

    void StepBasicString() {
        while (i_ < n_ && text_[i_] != '"' && text_[i_] != '\\' && text_[i_] != '\n') ++i_;
        if (i_ >= n_)
            return;
        if (text_[i_] == '\\') {
            // An escape, perhaps of a quote.
            i_ += Byte(i_ + 1) != 0 && Byte(i_ + 1) < 0x80 && Byte(i_ + 1) != '\n' ? 2 : 1;
            return;
        }
        in_ = In::Text;  // the closing quote, or a line break the parser will report
        if (text_[i_] == '"')
            ++i_;
    }

    void SkipLiteralString() {
        while (i_ < n_ && text_[i_] != '\'' && text_[i_] != '\n') ++i_;
        if (i_ < n_) {
            in_ = In::Text;
            if (text_[i_] == '\'')
                ++i_;
        }
    }

    bool StepLongBasicString() {
        unsigned char c = Byte(i_);
        if (c == '"' && Starts(i_, "\"\"\"")) {
            i_ += 3;
            // Up to two more quotes belong to the string.
            for (int extra = 0; extra < 2 && Byte(i_) == '"'; ++extra) ++i_;
            in_ = In::Text;
            return true;
        }
        if (c != '\\') {
            ++i_;
            return true;
        }
        ++i_;
        return StepAfterBackslash();
    }

    // The parser asks whether what follows a backslash in a multi-line string is whitespace,
    // and after a line-ending backslash skips whitespace up to the next character.
    bool StepAfterBackslash() {
        if (i_ < n_ && Byte(i_) >= 0x80)
            return Unsafe(i_, "an escape sequence after a backslash");
        size_t j = i_;
        while (IsBlank(Byte(j))) ++j;
        if (j < n_ && Byte(j) >= 0x80)
            return Unsafe(j, "a line break after a backslash and spaces");
        if (Byte(j) == '\n' || (Byte(j) == '\r' && Byte(j + 1) == '\n')) {
            while (IsBlank(Byte(j)) || Byte(j) == '\r' || Byte(j) == '\n') ++j;
            if (j < n_ && Byte(j) >= 0x80)
                return Unsafe(j, "an ASCII character after a line-ending backslash");
            i_ = j;
        } else if (j == i_ && i_ < n_) {
            ++i_;  // the escaped character
        }
        return true;
    }

    void StepLongLiteralString() {
        if (Byte(i_) == '\'' && Starts(i_, "'''")) {
            i_ += 3;
            for (int extra = 0; extra < 2 && Byte(i_) == '\''; ++extra) ++i_;
            in_ = In::Text;
            return;
        }
        ++i_;
    }

    std::string_view text_;
    const std::string& file_;
    size_t n_;
    size_t first_ = 0;
    TextScan scan_;
    In in_ = In::Text;
    char lastSignificant_ = '\n';
    bool lineStart_ = true;  // only blanks so far on this line, outside any string
    size_t lineBegin_ = 0;
    size_t i_ = 0;
};

}  // namespace

TextScan ScanText(std::string_view text, const std::string& file) {
    return Scanner(text, file).Run();
}

}  // namespace sl::content
