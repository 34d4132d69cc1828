#include "engine/core/Random.h"

namespace eng {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Multiply-shift maps 32 random bits onto the span. Like a modulo it cannot be exactly uniform when the span
  // does not divide 2^32: some results are more likely, by at most span / 2^32 (negligible for the game's spans).
  const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
  const uint64_t r = (uint64_t(engine_()) * span) >> 32;
  return int(int64_t(minInclusive) + int64_t(r));
}

float Random::Range(float minInclusive, float maxInclusive) {
  const double u = double(engine_()) / 4294967295.0;
  return float(double(minInclusive) + (double(maxInclusive) - double(minInclusive)) * u);
}

}  // namespace eng
