#pragma once
#include <array>

namespace plat {

// Picks the render scale of the 3D pass from measured frame costs, to hold the frame rate on a slow
// device: it drops a step as soon as a window of frames runs over budget, and climbs back a smaller step
// only after a window with plenty to spare, so it does not hunt between two scales. A step down that does
// not make frames cheaper is taken back, and the scale never goes below it again; one that plainly makes
// them dearer (a software renderer pays more to stretch the picture than it saves) is taken back after its
// first few frames rather than a whole window of slow ones.
class RenderScaleGovernor {
 public:
  static constexpr int kWindow = 30;        // frames judged together
  static constexpr float kStepDown = 0.1f;  // scale given up per slow window
  static constexpr float kStepUp = 0.05f;   // scale won back per fast window
  static constexpr float kRaiseBelow =
      0.65f;                                 // of the budget: the 90th percentile must be under this to climb
  static constexpr float kMustSave = 0.95f;  // a step down must bring the 90th percentile under this share
  static constexpr int kFirstLook = 3;  // frames after a step down whose median, over the 90th percentile
                                        // before it, takes the step back at once

  RenderScaleGovernor(float budgetMs, float minScale) : budgetMs_(budgetMs), floor_(minScale) {}

  // One frame's cost in milliseconds; returns the scale for the frames that follow.
  float Update(float frameMs);
  float Scale() const { return scale_; }

 private:
  float TakeBackStep();

  float budgetMs_;
  float floor_;  // the lowest scale still worth trying
  float scale_ = 1.0f;
  bool lowered_ = false;             // the last window stepped down
  float slowBeforeLowering_ = 0.0f;  // its 90th percentile, before that step
  std::array<float, kWindow> samples_{};
  int count_ = 0;
};

}  // namespace plat
