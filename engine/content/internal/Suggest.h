#pragma once
// Internal to engine/content: "did you mean" hints for misspelt names in content files.
#include <string>
#include <string_view>
#include <vector>

namespace sl::content {

// " (did you mean 'X'?)" for the closest candidate within a few edits, else "".
std::string Suggest(std::string_view word, const std::vector<std::string>& candidates);

// "a, b, c"
std::string JoinNames(const std::vector<std::string>& names);

}  // namespace sl::content
