#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace game {

// The seeded sequence behind the daily deals: Knuth's subtractive method on 32-bit integers, so every
// player's shop draws the same deals from the same day number on any platform.
class DealGenerator {
 public:
  explicit DealGenerator(int32_t seed);

  int32_t NextRaw();                        // 0 .. 2147483646
  int32_t Next(int32_t low, int32_t high);  // low .. high - 1

  // The day's deals: `count` distinct candidate indices in the order they were drawn (seed `day`, 10 deals;
  // seed 10, 20 deals when no day is known). With fewer candidates than the count, every candidate is drawn.
  static std::vector<int> Draw(int candidateCount, int day);

  static constexpr int kDayDeals = 10;
  static constexpr int kDefaultDeals = 20;
  static constexpr int kDefaultSeed = 10;

 private:
  std::array<int32_t, 56> table_{};
  int first_ = 0;
  int second_ = 21;
};

}  // namespace game
