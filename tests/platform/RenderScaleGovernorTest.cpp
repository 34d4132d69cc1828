#include <gtest/gtest.h>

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

}  // namespace
