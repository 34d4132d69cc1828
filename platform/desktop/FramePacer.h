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
  // Whether the loop should wait for the GL to finish each frame: while paced, and until the swap has
  // been seen to hold the loop to the display's rate. A swap that only claims to wait lets a software
  // renderer queue frame after frame (seconds of them, hundreds of megabytes) before anyone notices.
  bool waitsForGl() const { return enabled_ || !swapHolds_; }

  // The moment the frame after one that was due at `deadline` should start, given the time now: one
  // period later, or a period from now when the loop has fallen more than a frame behind (a stall is
  // not caught up with a burst of frames).
  Clock::time_point NextDeadline(Clock::time_point deadline, Clock::time_point now) const;

  // Call once per frame, after presenting it: watches the loop while disabled (Watch), then sleeps until
  // the frame's deadline when enabled.
  void EndFrame();
  // The watch alone, for a frame that ended at `now`. Over each quarter of a second: frames faster than
  // the rate allows turn pacing on (a swap interval that was accepted but does not block); frames at the
  // display's rate show that the swap holds the loop; slower ones prove nothing either way.
  void Watch(Clock::time_point now);

 private:
  int hz_;
  Clock::duration period_;
  bool enabled_ = true;
  bool swapHolds_ = false;
  Clock::time_point deadline_{};
  Clock::time_point windowStart_{};
  int windowFrames_ = 0;
};

}  // namespace plat
