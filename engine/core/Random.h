#pragma once
// A seedable random source. Integer ranges include the lower bound and exclude the upper one;
// float ranges include both.
#include <cstdint>

namespace sl {

class Random {
  public:
    explicit Random(uint64_t seed = 0x5eed) { Seed(seed); }
    void Seed(uint64_t seed);

    // [lo, hi); returns lo when hi <= lo.
    int Range(int lo, int hi);
    // [lo, hi]
    float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }
    // [0, 1]
    float Value() { return static_cast<float>(NextU64() >> 40) / static_cast<float>(1ull << 24); }
    // xorshift128+: fast, and good enough for gameplay variation. Inline: a particle burst draws
    // thousands of numbers in one frame.
    uint64_t NextU64() {
        uint64_t s1 = state_[0];
        const uint64_t s0 = state_[1];
        state_[0] = s0;
        s1 ^= s1 << 23;
        state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
        return state_[1] + s0;
    }

  private:
    uint64_t state_[2]{};
};

}  // namespace sl
