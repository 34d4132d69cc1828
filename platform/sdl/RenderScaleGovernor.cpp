/*
 * Collects frame costs and judges them once per full window of 30, then starts a new window, so
 * the scale moves at most one step per window.
 */
#include "platform/sdl/RenderScaleGovernor.h"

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
  // Index 27 of 30, so two very slow frames are ignored.
  const size_t p90 = size_t(kWindow * 9 / 10);
  std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(p90), sorted.end());
  const float slow = sorted[p90];
  if (slow > budgetMs_)
    scale_ = std::max(minScale_, scale_ - kStepDown);
  else if (slow < budgetMs_ * kRaiseBelow)
    scale_ = std::min(1.0f, scale_ + kStepUp);
  return scale_;
}

}  // namespace plat
