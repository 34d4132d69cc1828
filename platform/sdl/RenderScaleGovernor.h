#pragma once
#include <array>

namespace plat {

// Picks the render scale of the 3D pass from measured frame costs, to hold the frame rate on a slow
// device: it drops a step as soon as a window of frames runs over budget, and climbs back a smaller step
// only after a window with plenty to spare, so it does not hunt between two scales.
class RenderScaleGovernor {
 public:
  static constexpr int kWindow = 30;         // frames judged together
  static constexpr float kStepDown = 0.1f;   // scale given up per slow window
  static constexpr float kStepUp = 0.05f;    // scale won back per fast window
  static constexpr float kRaiseBelow = 0.65f;  // of the budget: the 90th percentile must be under this to climb

  RenderScaleGovernor(float budgetMs, float minScale) : budgetMs_(budgetMs), minScale_(minScale) {}

  // One frame's cost in milliseconds; returns the scale for the frames that follow.
  float Update(float frameMs);
  float Scale() const { return scale_; }

 private:
  float budgetMs_;
  float minScale_;
  float scale_ = 1.0f;
  std::array<float, kWindow> samples_{};
  int count_ = 0;
};

}  // namespace plat
