#pragma once
#include <cstdint>
#include <random>

namespace eng {

// The one seeded game random generator. Integer ranges exclude the maximum; float ranges include both ends.
class Random {
 public:
  explicit Random(uint32_t seed = 1) : engine_(seed) {}
  void Seed(uint32_t seed) { engine_.seed(seed); }
  int Range(int minInclusive, int maxExclusive);
  float Range(float minInclusive, float maxInclusive);
  float Value() { return Range(0.0f, 1.0f); }
  uint32_t NextUInt() { return uint32_t(engine_()); }  // 32 raw bits

 private:
  std::mt19937 engine_;
};

}  // namespace eng
