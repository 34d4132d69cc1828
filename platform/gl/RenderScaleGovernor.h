#pragma once
#include <array>

namespace plat {

// Picks the render scale of the 3D pass from measured frame costs, to hold the frame rate on a slow
// device: it drops a step as soon as a window of frames runs over budget, and climbs back a smaller step
// only after a window with plenty to spare, so it does not hunt between two scales. It keeps the median
// frame it measured at each scale, and a lower scale stays only while its frames are plainly cheaper than
// those of every higher scale measured: a step down that does not make the median frame cheaper (a software
// renderer pays as much to stretch the picture as it saves) is taken back, and the scale never goes below
// it again, so the scale it settles at is never slower than full size. A step that plainly makes frames
// dearer is taken back after its first few frames rather than a whole window of slow ones.
class RenderScaleGovernor {
 public:
  static constexpr int kWindow = 30;        // frames judged together
  static constexpr float kStepDown = 0.1f;  // scale given up per slow window
  static constexpr float kStepUp = 0.05f;   // scale won back per fast window
  static constexpr float kRaiseBelow =
      0.65f;  // of the budget: the 90th percentile must be under this to climb
  static constexpr float kMustSave =
      0.95f;  // a step down must bring the median frame under this share of every higher scale's
  static constexpr int kFirstLook = 3;  // frames after a step down whose median, over the 90th percentile
                                        // before it, takes the step back at once

  RenderScaleGovernor(float budgetMs, float minScale) : budgetMs_(budgetMs), floor_(minScale) {}

  // One frame's cost in milliseconds; returns the scale for the frames that follow.
  float Update(float frameMs);
  float Scale() const { return scale_; }

 private:
  // The scales it can take are multiples of kStepUp from 1 down: slot 0 is full size.
  static constexpr int kSlots = int(1.0f / kStepUp + 0.5f) + 1;
  static int Slot(float scale);
  float TakeBackStep();
  // The cheapest median frame measured at a scale above the current one (0 when none is measured).
  float BestAbove() const;

  float budgetMs_;
  float floor_;  // the lowest scale still worth trying
  float scale_ = 1.0f;
  bool lowered_ = false;                  // the last window stepped down
  float slowBeforeLowering_ = 0.0f;       // its 90th percentile, before that step
  std::array<float, kSlots> medianAt_{};  // the last window's median frame at each scale (0: not measured)
  std::array<float, kWindow> samples_{};
  int count_ = 0;
};

}  // namespace plat
