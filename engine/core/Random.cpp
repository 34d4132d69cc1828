#include "engine/core/Random.h"

namespace eng {

void Random::Seed(uint32_t seed) {
  auto& w = state_.words;
  w[0] = seed;
  for (uint32_t i = 1; i < uint32_t(kWords); ++i) w[i] = 1812433253u * (w[i - 1] ^ (w[i - 1] >> 30)) + i;
  state_.index = kWords;
}

bool Random::SetState(const State& s) {
  if (s.index > uint32_t(kWords)) return false;
  state_ = s;
  return true;
}

void Random::Regenerate() {
  constexpr int kMiddle = 397;
  constexpr uint32_t kMatrix = 0x9908b0dfu, kUpper = 0x80000000u, kLower = 0x7fffffffu;
  auto& w = state_.words;
  for (int i = 0; i < kWords; ++i) {
    const uint32_t y = (w[i] & kUpper) | (w[(i + 1) % kWords] & kLower);
    w[i] = w[(i + kMiddle) % kWords] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
  }
  state_.index = 0;
}

uint32_t Random::Next() {
  if (state_.index >= uint32_t(kWords)) Regenerate();
  uint32_t y = state_.words[state_.index++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Multiply-shift maps 32 random bits onto the span. Like a modulo it cannot be exactly uniform when the span
  // does not divide 2^32: some results are more likely, by at most span / 2^32 (negligible for the game's spans).
  const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
  const uint64_t r = (uint64_t(Next()) * span) >> 32;
  return int(int64_t(minInclusive) + int64_t(r));
}

float Random::Range(float minInclusive, float maxInclusive) {
  const double u = double(Next()) / 4294967295.0;
  return float(double(minInclusive) + (double(maxInclusive) - double(minInclusive)) * u);
}

}  // namespace eng
