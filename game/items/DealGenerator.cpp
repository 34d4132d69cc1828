/*
 * Draws distinct deal indices from a seeded subtractive generator, so the same day and candidate
 * count give the same list. The constructor fills and mixes the table, NextRaw() steps two cursors
 * round slots 1 to 55, Next() scales the result to a range, and Draw() repeats until it has enough
 * different indices.
 */
#include "game/items/DealGenerator.h"

#include <cstdlib>
#include <limits>

namespace game {

namespace {
constexpr int32_t kBig = std::numeric_limits<int32_t>::max();
constexpr int32_t kBaseSeed = 161803398;
// 32-bit two's-complement arithmetic: large seeds wrap here exactly as the reference sequence does.
int32_t Sub(int32_t a, int32_t b) {
  return int32_t(uint32_t(a) - uint32_t(b));
}
int32_t Add(int32_t a, int32_t b) {
  return int32_t(uint32_t(a) + uint32_t(b));
}
}  // namespace

DealGenerator::DealGenerator(int32_t seed) {
  // The lowest int32 has no positive counterpart, so abs() would overflow; the largest value
  // stands in.
  const int32_t m = seed == std::numeric_limits<int32_t>::min() ? kBig : std::abs(seed);
  int32_t j = Sub(kBaseSeed, m);
  table_[55] = j;
  int32_t k = 1;
  for (int i = 1; i < 55; ++i) {
    const int p = (21 * i) % 55;
    table_[p] = k;
    k = Sub(j, k);
    if (k < 0) k = Add(k, kBig);
    j = table_[p];
  }
  for (int round = 0; round < 4; ++round)
    for (int i = 1; i < 56; ++i) {
      table_[i] = Sub(table_[i], table_[1 + (i + 30) % 55]);
      if (table_[i] < 0) table_[i] = Add(table_[i], kBig);
    }
  first_ = 0;
  second_ = 21;
}

int32_t DealGenerator::NextRaw() {
  if (++first_ >= 56) first_ = 1;
  if (++second_ >= 56) second_ = 1;
  int32_t r = Sub(table_[first_], table_[second_]);
  // Keeps the result below kBig, so `unit` in Next() stays under 1 and Draw() cannot index past
  // the end of `taken`.
  if (r == kBig) r = kBig - 1;
  if (r < 0) r = Add(r, kBig);
  table_[first_] = r;
  return r;
}

int32_t DealGenerator::Next(int32_t low, int32_t high) {
  const double unit = double(NextRaw()) * (1.0 / double(kBig));
  return low + int32_t(unit * (double(high) - double(low)));
}

std::vector<int> DealGenerator::Draw(int candidateCount, int day) {
  const bool known = day != -1;
  int count = known ? kDayDeals : kDefaultDeals;
  // Capped at the number of candidates, or the loop below would run out of free indices and never
  // end.
  if (candidateCount < count) count = candidateCount < 0 ? 0 : candidateCount;
  DealGenerator random(known ? day : kDefaultSeed);
  std::vector<bool> taken(size_t(count > 0 ? candidateCount : 0), false);
  std::vector<int> deals;
  deals.reserve(size_t(count));
  while (int(deals.size()) < count) {
    const int i = random.Next(0, candidateCount);
    if (taken[size_t(i)]) continue;
    taken[size_t(i)] = true;
    deals.push_back(i);
  }
  return deals;
}

}  // namespace game
