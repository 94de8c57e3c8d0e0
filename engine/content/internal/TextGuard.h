#pragma once
// Internal to engine/content: a check of a file's text before toml++ reads it.
//
// toml++ 3.3's test for non-ASCII horizontal whitespace reaches __builtin_unreachable for many
// code points (U+00A1..U+0499 among them) wherever it looks for whitespace: outside strings and
// comments, and after a line-ending backslash in a multi-line string. TOML allows non-ASCII text
// only inside strings and comments, so such text is an error anyway; this finds it first and
// reports it, so the parser never sees it.
#include <optional>
#include <string>
#include <string_view>

#include <engine/content/ContentError.h>

namespace sl::content {

std::optional<ContentError> FindUnsafeText(std::string_view text, const std::string& file);

}  // namespace sl::content
