/*
 * Pins down the seeded generator behind the shop's deals, from raw values through scaling to whole
 * draws. Draw builds on that sequence, so a change to the arithmetic alters which deals a given
 * day shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/items/DealGenerator.h"

namespace {

struct Reference {
  int seed;
  int32_t raw[3];
};

TEST(DealGenerator, FirstRawValuesMatchTheReferenceSequence) {
  for (const Reference& r : {Reference{0, {1559595546, 1755192844, 1649316166}},
                             Reference{10, {2041175501, 1613858733, 1627583427}}}) {
    game::DealGenerator g(r.seed);
    for (int32_t want : r.raw) EXPECT_EQ(g.NextRaw(), want) << "seed " << r.seed;
  }
}

TEST(DealGenerator, ExtremeSeedsStayInRange) {
  // INT32_MIN has no positive counterpart in 32 bits, so taking its magnitude needs special care.
  for (int32_t seed : {INT32_MIN, INT32_MIN + 1, INT32_MAX, -1, 366}) {
    game::DealGenerator g(seed);
    for (int i = 0; i < 200; ++i) {
      const int32_t r = g.NextRaw();
      ASSERT_GE(r, 0);
      // Staying below INT32_MAX keeps the scaled fraction under 1, so Next cannot reach its upper
      // bound.
      ASSERT_LT(r, INT32_MAX);
      const int32_t n = g.Next(3, 9);
      ASSERT_GE(n, 3);
      ASSERT_LT(n, 9);
    }
  }
  // A negative seed is the same sequence as its magnitude.
  game::DealGenerator a(-77), b(77);
  EXPECT_EQ(a.NextRaw(), b.NextRaw());
}

TEST(DealGenerator, NextScalesTheRawValueAndTruncates) {
  // Seed 0's first raw value is 1559595546: 1559595546 / 2147483647 * 40 = 29.05...
  game::DealGenerator g(0);
  EXPECT_EQ(g.Next(0, 40), 29);
  game::DealGenerator h(0);
  // The upper bound is excluded, so the range 5 to 6 holds only 5.
  EXPECT_EQ(h.Next(5, 6), 5);
}

TEST(DealGenerator, ADayDrawsTenDistinctDealsTheSameEveryTime) {
  const std::vector<int> day42 = game::DealGenerator::Draw(33, 42);
  ASSERT_EQ(day42.size(), 10u);
  EXPECT_EQ(std::set<int>(day42.begin(), day42.end()).size(), 10u);
  EXPECT_EQ(game::DealGenerator::Draw(33, 42), day42);
  EXPECT_NE(game::DealGenerator::Draw(33, 43), day42);
  for (int i : day42) {
    EXPECT_GE(i, 0);
    EXPECT_LT(i, 33);
  }
}

TEST(DealGenerator, NoDayDrawsTwentyWithSeedTen) {
  const std::vector<int> deals = game::DealGenerator::Draw(33, -1);
  ASSERT_EQ(deals.size(), 20u);
  // The first pick is the first draw of seed 10: 2041175501 / 2147483647 * 33 = 31.36...
  EXPECT_EQ(deals[0], 31);
  EXPECT_EQ(deals, game::DealGenerator::Draw(33, -1));
  // Day 10 uses the same seed but stops after ten picks, so it must equal the first half of the
  // no-day draw.
  EXPECT_EQ(game::DealGenerator::Draw(33, 10), std::vector<int>(deals.begin(), deals.begin() + 10));
}

TEST(DealGenerator, FewerCandidatesThanDealsDrawsEveryCandidate) {
  for (int n : {0, 1, 7}) {
    std::vector<int> deals = game::DealGenerator::Draw(n, 5);
    ASSERT_EQ(int(deals.size()), n);
    std::sort(deals.begin(), deals.end());
    // Once sorted, the picks must read 0 to n-1, which proves none is repeated or left out; for n
    // = 0 the draw is simply empty.
    for (int i = 0; i < n; ++i) EXPECT_EQ(deals[size_t(i)], i);
  }
}

}  // namespace
