#include "platform/gl/RenderScaleGovernor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace plat {

float RenderScaleGovernor::Update(float frameMs) {
  if (!std::isfinite(frameMs) || frameMs < 0.0f) return scale_;
  samples_[size_t(count_++)] = frameMs;
  if (count_ < kWindow) return scale_;
  count_ = 0;
  std::array<float, kWindow> sorted = samples_;
  const size_t p90 = size_t(kWindow * 9 / 10);
  std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(p90), sorted.end());
  const float slow = sorted[p90];
  const bool justLowered = lowered_;
  lowered_ = false;
  if (slow > budgetMs_) {
    if (justLowered && slow > slowBeforeLowering_ * kMustSave) {
      // Drawing smaller did not pay (a software renderer pays as much to stretch the picture as it saved):
      // give the step back and never go that low again.
      scale_ = std::min(1.0f, scale_ + kStepDown);
      floor_ = scale_;
    } else if (scale_ > floor_) {
      slowBeforeLowering_ = slow;
      scale_ = std::max(floor_, scale_ - kStepDown);
      lowered_ = true;
    }
  } else if (slow < budgetMs_ * kRaiseBelow) {
    scale_ = std::min(1.0f, scale_ + kStepUp);
  }
  return scale_;
}

}  // namespace plat
