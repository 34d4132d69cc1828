#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "platform/gl/RenderScaleGovernor.h"

namespace {

using plat::RenderScaleGovernor;

// Feeds `windows` whole windows of frames costing `ms` each; returns the scale after them.
float Feed(RenderScaleGovernor& g, float ms, int windows) {
  for (int i = 0; i < windows * RenderScaleGovernor::kWindow; ++i) g.Update(ms);
  return g.Scale();
}
// The same with a frame whose cost follows the pixels drawn: `fullMs` at scale 1.
float FeedScaling(RenderScaleGovernor& g, float fullMs, int windows) {
  for (int i = 0; i < windows * RenderScaleGovernor::kWindow; ++i) g.Update(fullMs * g.Scale() * g.Scale());
  return g.Scale();
}

TEST(RenderScaleGovernorTest, SlowFramesLowerTheScaleStepByStepDownToTheFloor) {
  RenderScaleGovernor g(14.0f, 0.5f);
  for (int i = 0; i < RenderScaleGovernor::kWindow - 1; ++i) g.Update(60.0f);
  EXPECT_FLOAT_EQ(g.Scale(), 1.0f) << "judged only once a window is full";
  EXPECT_NEAR(g.Update(60.0f), 0.9f, 1e-5f);
  EXPECT_NEAR(FeedScaling(g, 60.0f, 1), 0.8f, 1e-5f);
  EXPECT_NEAR(FeedScaling(g, 60.0f, 20), 0.5f, 1e-5f);
}

TEST(RenderScaleGovernorTest, ClimbsBackOnlyWithPlentyToSpareAndNeverPastOne) {
  struct Case {
    float ms;
    float expected;  // after lowering to 0.8, then ten windows at `ms`
  } cases[] = {
      {4.0f, 1.0f},   // plenty to spare: back to full size, no further
      {11.0f, 0.8f},  // within budget but not far under it: stays, no hunting
  };
  for (const Case& c : cases) {
    RenderScaleGovernor g(14.0f, 0.5f);
    FeedScaling(g, 30.0f, 2);
    ASSERT_NEAR(g.Scale(), 0.8f, 1e-5f);
    EXPECT_NEAR(Feed(g, c.ms, 10), c.expected, 1e-5f) << c.ms << " ms";
  }
}

TEST(RenderScaleGovernorTest, AStepDownThatSavesNothingIsTakenBackForGood) {
  RenderScaleGovernor g(14.0f, 0.5f);
  EXPECT_NEAR(Feed(g, 30.0f, 1), 0.9f, 1e-5f);
  EXPECT_NEAR(Feed(g, 30.0f, 1), 1.0f, 1e-5f) << "no cheaper at 0.9: back to full size";
  EXPECT_NEAR(Feed(g, 30.0f, 10), 1.0f, 1e-5f) << "and never lowered again";
}

TEST(RenderScaleGovernorTest, AStepDownThatCostsMoreIsTakenBackAfterItsFirstFrames) {
  RenderScaleGovernor g(14.0f, 0.5f);
  ASSERT_NEAR(Feed(g, 20.0f, 1), 0.9f, 1e-5f);
  // Stretching costs more than the smaller picture saves: one dear frame (the new target) is not enough,
  g.Update(60.0f);
  g.Update(19.0f);
  EXPECT_NEAR(g.Update(19.0f), 0.9f, 1e-5f) << "a median under the frames before the step";
  RenderScaleGovernor h(14.0f, 0.5f);
  ASSERT_NEAR(Feed(h, 20.0f, 1), 0.9f, 1e-5f);
  // but a median over them is.
  for (int i = 0; i < RenderScaleGovernor::kFirstLook - 1; ++i) EXPECT_NEAR(h.Update(31.0f), 0.9f, 1e-5f);
  EXPECT_NEAR(h.Update(31.0f), 1.0f, 1e-5f);
  EXPECT_NEAR(Feed(h, 20.0f, 10), 1.0f, 1e-5f) << "and never lowered again";
}

TEST(RenderScaleGovernorTest, AFewSlowFramesInAWindowDoNotCountButATenthDoes) {
  RenderScaleGovernor g(14.0f, 0.5f);
  for (int i = 0; i < RenderScaleGovernor::kWindow; ++i) g.Update(i < 2 ? 40.0f : 10.0f);
  EXPECT_FLOAT_EQ(g.Scale(), 1.0f);
  for (int i = 0; i < RenderScaleGovernor::kWindow; ++i) g.Update(i < 4 ? 40.0f : 10.0f);
  EXPECT_NEAR(g.Scale(), 0.9f, 1e-5f);
  EXPECT_NEAR(g.Update(std::numeric_limits<float>::quiet_NaN()), 0.9f, 1e-5f);
}

// Frame costs as a renderer gives them, by scale: the governor must end on the scale that measured cheapest.
TEST(RenderScaleGovernorTest, SettlesOnlyOnAScaleItMeasuredCheaper) {
  struct Case {
    const char* what;
    float (*cost)(float scale, int frame);
    float expected;  // after twenty windows
  } cases[] = {
      // A software renderer behind the browser's 60 Hz pacing: full size mostly 33 ms with a slow tail (its
      // 90th percentile 67 ms), every lower scale mostly 50 ms (the stretch costs more than it saves).
      {"paced software renderer",
       [](float scale, int frame) {
         const int i = frame % RenderScaleGovernor::kWindow;
         if (scale > 0.99f) return i < 20 ? 33.4f : i < 26 ? 50.1f : 66.8f;
         return i < 10 ? 33.4f : 50.1f;
       },
       1.0f},
      // The pixels pay down to 0.8; below it the stretch's own cost is all that is left.
      {"saves down to 0.8",
       [](float scale, int) { return scale > 0.99f ? 40.0f : std::max(30.0f, 40.0f * scale * scale + 4.0f); },
       0.8f},
      {"costs the same at every scale", [](float, int) { return 30.0f; }, 1.0f},
  };
  for (const Case& c : cases) {
    RenderScaleGovernor g(20.0f, 0.5f);
    for (int i = 0; i < 20 * RenderScaleGovernor::kWindow; ++i) g.Update(c.cost(g.Scale(), i));
    EXPECT_NEAR(g.Scale(), c.expected, 1e-5f) << c.what;
  }
}

TEST(RenderScaleGovernorTest, AKeptScaleThatTurnsSlowerThanFullSizeIsGivenBack) {
  RenderScaleGovernor g(25.0f, 0.5f);
  ASSERT_NEAR(Feed(g, 30.0f, 1), 0.9f, 1e-5f);
  ASSERT_NEAR(Feed(g, 24.0f, 3), 0.9f, 1e-5f) << "cheaper, within budget, not enough to spare to climb";
  EXPECT_NEAR(Feed(g, 31.0f, 1), 1.0f, 1e-5f) << "now dearer than full size was";
  EXPECT_NEAR(Feed(g, 40.0f, 10), 1.0f, 1e-5f) << "and never lowered again";
}

}  // namespace
