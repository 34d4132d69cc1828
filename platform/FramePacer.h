#pragma once
#include <chrono>

namespace plat {

// Holds the window loop to a frame rate when the display's vertical sync does not: without it a plain
// X server or the offscreen driver runs the loop as fast as the renderer goes, and the software
// renderer queues frames faster than it retires them.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kFallbackHz = 60;  // when the display does not tell its refresh rate

  // `hz` <= 0: kFallbackHz.
  explicit FramePacer(int hz);

  int hz() const { return hz_; }
  Clock::duration period() const { return period_; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }

  // The moment the frame after one that was due at `deadline` should start, given the time now: one
  // period later, or a period from now when the loop has fallen more than a frame behind (a stall is
  // not caught up with a burst of frames).
  Clock::time_point NextDeadline(Clock::time_point deadline, Clock::time_point now) const;

  // Call once per frame, after presenting it: sleeps until the frame's deadline when enabled. While
  // disabled it watches the loop and turns itself on if frames come faster than the rate allows
  // (a swap interval that was accepted but does not block).
  void EndFrame();

 private:
  int hz_;
  Clock::duration period_;
  bool enabled_ = true;
  Clock::time_point deadline_{};
  Clock::time_point windowStart_{};
  int windowFrames_ = 0;
};

}  // namespace plat
