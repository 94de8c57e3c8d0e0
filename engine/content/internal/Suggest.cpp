/*
 * Ranks candidate names by case-blind edit distance to a misspelt word and turns the nearest into
 * a hint, or joins names into a list for a message.
 */
#include <engine/content/internal/Suggest.h>

#include <algorithm>
#include <cctype>

namespace sl::content {

namespace {
// Keeps one row of the edit table: row[j] is the cost of turning the part of a read so far into
// b's first j characters.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before the overwrite, since the next column needs it as its diagonal.
            size_t above = row[j];
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}
}  // namespace

std::string Suggest(std::string_view word, const std::vector<std::string>& candidates) {
    // Long names of a level designer's typing (a wrong letter or two) are the case to catch.
    if (word.size() > 64)
        return {};
    // Three to five letters allow one edit, six allow two.
    size_t limit = std::max<size_t>(1, word.size() / 3);
    const std::string* best = nullptr;
    size_t bestDistance = limit + 1;
    for (const std::string& c : candidates) {
        if (c.size() > 64)
            continue;
        size_t d = EditDistance(word, c);
        // On a tie the earlier candidate stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = &c;
        }
    }
    return best ? " (did you mean '" + *best + "'?)" : std::string();
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace sl::content
