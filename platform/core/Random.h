// Random: the one seeded generator behind every random draw of the game, so a
// seed and the same inputs give the same ride.
#pragma once

#include <cstdint>

namespace eng {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed) { state_ = seed ^ 0x9E3779B97F4A7C15ull; }

  // A uniform integer in [a, b) (a when b <= a), like the engine call the game expects.
  std::int32_t range(std::int32_t a, std::int32_t b) {
    if (b <= a) return a;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    return static_cast<std::int32_t>(a + static_cast<std::int64_t>(next() % span));
  }
  // A uniform float in [0, 1).
  float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }

 private:
  // splitmix64: small, fast and identical on every platform.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t state_ = 0;
};

}  // namespace eng
