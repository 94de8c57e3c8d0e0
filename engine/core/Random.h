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
    float Range(float lo, float hi);
    // [0, 1]
    float Value();
    uint64_t NextU64();

  private:
    uint64_t state_[2]{};
};

}  // namespace sl
