#include <gtest/gtest.h>

#include "platform/FramePacer.h"

namespace {

using plat::FramePacer;
using Ms = std::chrono::milliseconds;

TEST(FramePacer, UnknownRatesFallBackToSixtyHertz) {
  for (int hz : {0, -5}) EXPECT_EQ(FramePacer(hz).hz(), 60);
  EXPECT_EQ(FramePacer(144).hz(), 144);
  EXPECT_NEAR(std::chrono::duration<double>(FramePacer(50).period()).count(), 0.02, 1e-9);
}

TEST(FramePacer, DeadlinesStepByOnePeriodAndAStallIsNotCaughtUpWith) {
  const FramePacer pacer(50);  // 20 ms
  const FramePacer::Clock::time_point t0{};
  struct Case {
    int nowMs;       // when the frame ended
    int expectedMs;  // when the next one may start
  };
  const Case cases[] = {
      {5, 20},    // early: wait for the period
      {19, 20},   //
      {30, 20},   // half a frame late: the next deadline still keeps the beat
      {45, 65},   // more than a frame behind: a period from now, no burst
      {500, 520}, // a long stall
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nowMs);
    EXPECT_EQ(pacer.NextDeadline(t0, t0 + Ms(c.nowMs)), t0 + Ms(c.expectedMs));
  }
}

TEST(FramePacer, HoldsAFastLoopToItsRate) {
  FramePacer pacer(100);
  const auto start = FramePacer::Clock::now();
  for (int i = 0; i < 10; ++i) pacer.EndFrame();
  EXPECT_GE(FramePacer::Clock::now() - start, Ms(95));
}

TEST(FramePacer, ASyncThatDoesNotWaitTurnsPacingOn) {
  FramePacer pacer(100);
  pacer.SetEnabled(false);  // the swap interval was accepted
  const auto start = FramePacer::Clock::now();
  while (!pacer.enabled() && FramePacer::Clock::now() - start < std::chrono::seconds(3)) pacer.EndFrame();
  EXPECT_TRUE(pacer.enabled()) << "a loop of thousands of frames a second is not synced";
}

}  // namespace
