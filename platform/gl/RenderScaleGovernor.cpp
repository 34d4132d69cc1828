#include "platform/gl/RenderScaleGovernor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace plat {

int RenderScaleGovernor::Slot(float scale) {
  return std::clamp(int(std::lround((1.0f - scale) / kStepUp)), 0, kSlots - 1);
}

float RenderScaleGovernor::BestAbove() const {
  float best = 0.0f;
  for (int s = 0; s < Slot(scale_); ++s)
    if (medianAt_[size_t(s)] > 0.0f && (best == 0.0f || medianAt_[size_t(s)] < best))
      best = medianAt_[size_t(s)];
  return best;
}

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
  const auto p90 = std::ptrdiff_t(kWindow * 9 / 10);
  std::nth_element(sorted.begin(), sorted.begin() + p90, sorted.end());
  const float slow = sorted[size_t(p90)];
  std::nth_element(sorted.begin(), sorted.begin() + kWindow / 2, sorted.begin() + p90);
  const float median = sorted[kWindow / 2];
  medianAt_[size_t(Slot(scale_))] = median;
  const bool justLowered = lowered_;
  lowered_ = false;
  // A lower scale is worth its stretch only while its frames are cheaper than a higher scale's: one just
  // taken must save plainly, one kept must never turn out slower (what costs the frame may have changed).
  if (const float above = BestAbove(); above > 0.0f && median > above * (justLowered ? kMustSave : 1.0f))
    return TakeBackStep();
  if (slow > budgetMs_) {
    if (scale_ > floor_) {
      slowBeforeLowering_ = slow;
      scale_ = std::max(floor_, scale_ - kStepDown);
      lowered_ = true;
    }
  } else if (slow < budgetMs_ * kRaiseBelow) {
    // Plenty to spare: the frames are not what they were, so what each scale cost is measured afresh.
    medianAt_.fill(0.0f);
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
