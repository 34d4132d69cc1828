#include "platform/gl/RenderScaleGovernor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace plat {

float RenderScaleGovernor::Update(float frameMs) {
  if (!std::isfinite(frameMs) || frameMs < 0.0f) return scale_;
  samples_[size_t(count_++)] = frameMs;
  if (lowered_ && count_ == kFirstLook) {
    std::array<float, kFirstLook> first{};
    std::copy_n(samples_.begin(), kFirstLook, first.begin());
    std::nth_element(first.begin(), first.begin() + kFirstLook / 2, first.end());
    if (first[kFirstLook / 2] > std::max(slowBeforeLowering_, budgetMs_)) return TakeBackStep();
  }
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
      // Drawing smaller did not pay (a software renderer pays as much to stretch the picture as it saved).
      return TakeBackStep();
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

float RenderScaleGovernor::TakeBackStep() {
  // Give the step back and never go that low again; the next window starts afresh at the higher scale.
  scale_ = std::min(1.0f, scale_ + kStepDown);
  floor_ = scale_;
  lowered_ = false;
  count_ = 0;
  return scale_;
}

}  // namespace plat
