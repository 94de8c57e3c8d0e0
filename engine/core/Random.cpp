/*
 * Spreads one seed over the generator's two state words, each SplitMix call advancing it, and maps
 * draws to integer ranges.
 */
#include <engine/core/Random.h>

namespace sl {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(uint64_t seed) {
    state_[0] = SplitMix(seed);
    state_[1] = SplitMix(seed);
}

int Random::Range(int lo, int hi) {
    if (hi <= lo)
        return lo;
    // Widened first because hi - lo can overflow int: -2000000000 to 2000000000 spans 4000000000.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    return static_cast<int>(lo + static_cast<int64_t>(NextU64() % span));
}

}  // namespace sl
