#include "engine/core/Random.h"

namespace eng {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Multiply-shift maps 32 random bits onto the span without the bias of a modulo on small spans.
  const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
  const uint64_t r = (uint64_t(engine_()) * span) >> 32;
  return int(int64_t(minInclusive) + int64_t(r));
}

float Random::Range(float minInclusive, float maxInclusive) {
  const double u = double(engine_()) / 4294967295.0;
  return float(double(minInclusive) + (double(maxInclusive) - double(minInclusive)) * u);
}

}  // namespace eng
