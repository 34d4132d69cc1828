/*
 * Holds the engine's float functions and random generator to the standard library's results.
 * Ordinary arguments are swept over a range and may differ by one representable float, while
 * special values such as infinities, NaN and signed zeros must match exactly. Both tests measure
 * error with the same distance function, which treats two NaNs as equal. The generator is compared
 * draw by draw, then its state is carried into another instance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace {

// Distance in representable floats between a and b (0 when equal, including both NaN).
int64_t UlpDistance(float a, float b) {
  // A NaN on one side only gives the largest distance, so it fails whatever bound the caller sets.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
  // This also makes +0 and -0 equal, which is why the special values test looks at the sign bit
  // separately.
  if (a == b) return 0;
  auto key = [](float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    // Negative floats grow in magnitude as their bits grow, so they are mirrored below zero to put
    // all keys in numeric order. The bits of -0 are INT32_MIN and give key 0; the next float below
    // has INT32_MIN + 1 and gives -1. The 64-bit type keeps the later subtraction from
    // overflowing.
    return i < 0 ? int64_t(INT32_MIN) - i : int64_t(i);
  };
  return std::llabs(key(a) - key(b));
}

struct Case {
  const char* name;
  std::function<float(float)> ours, library;
  float from, to;
};

// Each function over its range, a few hundred thousand arguments apart, against the C library's.
TEST(Math, WithinOneUlpOfTheLibrary) {
  // Two-argument functions are wrapped with one argument fixed, so every row fits the one-argument
  // signature. The exp row ends at 88, just short of where a float result overflows; the special
  // values cover 100.
  const Case cases[] = {
      {"sin", eng::math::Sin, [](float x) { return std::sin(x); }, -1000.0f, 1000.0f},
      {"sin near 0", eng::math::Sin, [](float x) { return std::sin(x); }, -0.01f, 0.01f},
      {"cos", eng::math::Cos, [](float x) { return std::cos(x); }, -1000.0f, 1000.0f},
      {"exp", eng::math::Exp, [](float x) { return std::exp(x); }, -100.0f, 88.0f},
      {"log", eng::math::Log, [](float x) { return std::log(x); }, 1e-30f, 1e30f},
      {"pow 2.5", [](float x) { return eng::math::Pow(x, 2.5f); }, [](float x) { return std::pow(x, 2.5f); },
       0.0f, 1000.0f},
      {"pow of 0.9", [](float y) { return eng::math::Pow(0.9f, y); },
       [](float y) { return std::pow(0.9f, y); }, -300.0f, 300.0f},
      {"asin", eng::math::Asin, [](float x) { return std::asin(x); }, -1.0f, 1.0f},
      {"atan2 over 1", [](float y) { return eng::math::Atan2(y, 1.0f); },
       [](float y) { return std::atan2(y, 1.0f); }, -1e4f, 1e4f},
      {"atan2 over -0.3", [](float y) { return eng::math::Atan2(y, -0.3f); },
       [](float y) { return std::atan2(y, -0.3f); }, -50.0f, 50.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = 200000;
    int64_t worst = 0;
    float worstAt = 0;
    for (int i = 0; i <= n; ++i) {
      // The steps are even in value, not in exponent: sin moves by 0.01, while log jumps from
      // 1e-30 to about 5e24 at i = 1. Both ends of the range are included.
      const float x = c.from + (c.to - c.from) * float(i) / float(n);
      const int64_t d = UlpDistance(c.ours(x), c.library(x));
      if (d > worst) worst = d, worstAt = x;
    }
    EXPECT_LE(worst, 1) << "at " << worstAt;
  }
}

TEST(Math, SpecialValuesAsTheLibrary) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Pair {
    const char* what;
    float ours, library;
  } pairs[] = {
      {"sin 0", eng::math::Sin(0.0f), 0.0f},
      {"sin -0", eng::math::Sin(-0.0f), -0.0f},
      {"sin inf", eng::math::Sin(inf), nan},
      {"cos nan", eng::math::Cos(nan), nan},
      {"exp -inf", eng::math::Exp(-inf), 0.0f},
      {"exp inf", eng::math::Exp(inf), inf},
      {"exp 100", eng::math::Exp(100.0f), inf},
      {"log 0", eng::math::Log(0.0f), -inf},
      {"log -1", eng::math::Log(-1.0f), nan},
      {"pow 0^-1", eng::math::Pow(0.0f, -1.0f), inf},
      {"pow -2^3", eng::math::Pow(-2.0f, 3.0f), -8.0f},
      {"pow -2^0.5", eng::math::Pow(-2.0f, 0.5f), nan},
      {"pow x^0", eng::math::Pow(nan, 0.0f), 1.0f},
      {"atan2 0,-1", eng::math::Atan2(0.0f, -1.0f), std::atan2(0.0f, -1.0f)},
      {"atan2 -1,0", eng::math::Atan2(-1.0f, 0.0f), std::atan2(-1.0f, 0.0f)},
      {"atan2 inf,inf", eng::math::Atan2(inf, inf), std::atan2(inf, inf)},
      {"asin 1", eng::math::Asin(1.0f), std::asin(1.0f)},
      {"asin 2", eng::math::Asin(2.0f), nan},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(UlpDistance(p.ours, p.library), 0) << p.what << ": " << p.ours << " vs " << p.library;
    // Also true when the expected value is -0, so the sin -0 row fails if the sign is lost.
    if (p.library == 0.0f) {
      EXPECT_EQ(std::signbit(p.ours), std::signbit(p.library)) << p.what;
    }
  }
}

// Our generator is the standard Mersenne twister, draw for draw, and its state put back continues the sequence.
TEST(Random, IsTheStandardTwisterAndItsStateRestores) {
  for (uint32_t seed : {0u, 1u, 5489u, 0xffffffffu}) {
    eng::Random ours(seed);
    std::mt19937 standard(seed);
    // 2000 draws go through the twister's 624-word table more than three times, so its
    // regeneration is compared too.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(ours.NextUInt(), standard()) << "seed " << seed << " draw " << i;
  }
  eng::Random a(42);
  for (int i = 0; i < 700; ++i) a.NextUInt();  // past a regeneration of the table
  // Copied before the next draw, so both generators should produce draw 701. The different seed of
  // b means a match can come only from the restored state.
  const eng::Random::State kept = a.state();
  const uint32_t next = a.NextUInt();
  eng::Random b(7);
  ASSERT_TRUE(b.SetState(kept));
  EXPECT_EQ(b.NextUInt(), next);
  eng::Random::State bad = kept;
  bad.index = eng::Random::kWords + 1;
  EXPECT_FALSE(b.SetState(bad));
}

}  // namespace
