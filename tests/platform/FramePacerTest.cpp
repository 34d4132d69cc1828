#include <gtest/gtest.h>

#include "platform/desktop/FramePacer.h"

namespace {

using plat::FramePacer;
using Ms = std::chrono::milliseconds;

FramePacer::Clock::time_point At(double ms) {
  return FramePacer::Clock::time_point{} + std::chrono::duration_cast<FramePacer::Clock::duration>(
                                               std::chrono::duration<double, std::milli>(ms));
}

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
      {5, 20},     // early: wait for the period
      {19, 20},    //
      {30, 20},    // half a frame late: the next deadline still keeps the beat
      {45, 65},    // more than a frame behind: a period from now, no burst
      {500, 520},  // a long stall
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

// What the watch makes of a loop whose frames end `frameMs` apart (a 60 Hz display), after `forMs`.
TEST(FramePacer, WaitsForTheGlUntilTheSwapIsSeenToHoldTheRate) {
  struct Case {
    const char* loop;
    double frameMs, forMs;
    bool paced, waitsForGl;
  };
  const Case cases[] = {
      {"before the first watch is over", 1.0, 200, false, true},
      {"a swap that does not wait", 1.0, 300, true, true},
      {"a little fast", 12.0, 600, true, true},
      {"the display's rate", 16.7, 600, false, false},
      {"a little slow", 18.0, 600, false, false},
      {"a slow renderer proves nothing", 40.0, 1000, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    FramePacer pacer(60);
    pacer.SetEnabled(false);  // the driver claims vsync
    EXPECT_TRUE(pacer.waitsForGl());
    for (double t = 0; t <= c.forMs; t += c.frameMs) pacer.Watch(At(t));
    EXPECT_EQ(pacer.enabled(), c.paced);
    EXPECT_EQ(pacer.waitsForGl(), c.waitsForGl);
  }

  // A held rate that falls away (a heavier scene, or a swap that stopped waiting) waits for the GL again.
  FramePacer pacer(60);
  pacer.SetEnabled(false);
  double t = 0;
  for (; t <= 600; t += 16.7) pacer.Watch(At(t));
  ASSERT_FALSE(pacer.waitsForGl());
  for (const double end = t + 600; t <= end; t += 40.0) pacer.Watch(At(t));
  EXPECT_TRUE(pacer.waitsForGl());
  EXPECT_FALSE(pacer.enabled());
}

}  // namespace
