#pragma once
#include <algorithm>

namespace eng {

// Turns a display frame's real time into steps of the rules: the time left over waits for the next frame, and
// blend() says how far the drawing stands between the last two steps. A stall is not caught up all at once:
// at most kMaxStepsPerFrame steps are taken and the rest of the time is dropped.
class StepClock {
 public:
  static constexpr int kMaxStepsPerFrame = 8;
  static constexpr double kTolerance = 1e-9;  // seconds

  explicit StepClock(double step) : step_(step) {}
  // The steps due after a frame of `realSeconds`.
  int Advance(double realSeconds) {
    if (!(realSeconds > 0)) return 0;
    pending_ += realSeconds;
    int n = 0;
    // A hair of tolerance: frames of exactly one step must not fall a step behind through rounding.
    while (pending_ + kTolerance >= step_ && n < kMaxStepsPerFrame) {
      pending_ = std::max(0.0, pending_ - step_);
      ++n;
    }
    if (pending_ + kTolerance >= step_) pending_ = 0;  // the stall's remainder
    return n;
  }
  float blend() const { return std::min(float(pending_ / step_), 0.999f); }
  double step() const { return step_; }

 private:
  double step_;
  double pending_ = 0;
};

}  // namespace eng
