/*
 * While pacing is off, measures the loop's rate over short windows and turns pacing on when it
 * runs too fast; while it is on, sleeps to a deadline advanced by one period per frame.
 */
#include "platform/desktop/FramePacer.h"

#include <thread>

namespace plat {

namespace {
constexpr double kRateTolerance = 1.15;  // a loop this much faster than the rate is not synced
constexpr auto kWatchWindow = std::chrono::milliseconds(250);
}  // namespace

FramePacer::FramePacer(int hz)
    : hz_(hz > 0 ? hz : kFallbackHz),
      period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz_))) {}

FramePacer::Clock::time_point FramePacer::NextDeadline(Clock::time_point deadline,
                                                       Clock::time_point now) const {
  const Clock::time_point next = deadline + period_;
  // At 100 Hz a deadline of 0 ms gives 10 ms; with now at 25 ms, 10 + 10 < 25, so the answer is 35
  // ms.
  return next + period_ < now ? now + period_ : next;
}

void FramePacer::Watch(Clock::time_point now) {
  if (enabled_) return;
  if (windowFrames_++ == 0) windowStart_ = now;
  if (now - windowStart_ < kWatchWindow) return;
  const double seconds = std::chrono::duration<double>(now - windowStart_).count();
  // n frame ends span n - 1 intervals: 31 of them over 0.25 s make 120 frames a second.
  const double rate = double(windowFrames_ - 1) / seconds;
  windowFrames_ = 0;
  if (rate > hz_ * kRateTolerance) {
    enabled_ = true;
    deadline_ = now;
  }
  swapHolds_ = !enabled_ && rate >= hz_ / kRateTolerance;
}

void FramePacer::EndFrame() {
  const Clock::time_point now = Clock::now();
  Watch(now);
  if (!enabled_) return;
  if (deadline_ == Clock::time_point{}) deadline_ = now;
  deadline_ = NextDeadline(deadline_, now);
  std::this_thread::sleep_until(deadline_);
}

}  // namespace plat
