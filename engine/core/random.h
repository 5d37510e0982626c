#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one source of randomness, seedable so that tests and scenarios replay exactly.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
  void seed(std::uint64_t s) { gen_.seed(s); }
  // [min, max): the maximum is excluded; an empty range yields min.
  int range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(gen_);
  }
  // [min, max]: both ends included.
  float range(float min, float max) {
    if (max <= min) return min;
    const float u =
        static_cast<float>(gen_() - gen_.min()) / static_cast<float>(gen_.max() - gen_.min());
    return min + (max - min) * u;
  }
  float value() { return range(0.0f, 1.0f); }

 private:
  std::mt19937_64 gen_;
};

}  // namespace engine
