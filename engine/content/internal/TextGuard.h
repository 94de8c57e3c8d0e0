#pragma once
// Internal to engine/content: one pass over a file's text before toml++ reads it.
//
// toml++ 3.3's test for non-ASCII horizontal whitespace reaches __builtin_unreachable for many
// code points (U+00A1..U+0499 among them) wherever it looks for whitespace: outside strings and
// comments, in the look-ahead of a number, and after a backslash in a multi-line string. TOML
// allows non-ASCII text only inside strings and comments, so such text is an error anyway; this
// finds it first and reports it, so the parser never sees it.
//
// The same pass finds the lines that open a top-level [[node]] table, so that a big scene can
// be parsed one node at a time.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <engine/content/ContentError.h>

namespace sl::content {

struct TextScan {
    std::optional<ContentError> unsafe;
    // Byte offsets of the lines that start with a [[node]] header outside any string.
    std::vector<size_t> nodeHeaders;
};

TextScan ScanText(std::string_view text, const std::string& file);

}  // namespace sl::content
