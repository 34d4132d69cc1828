/*
 * Keeps a fractional scroll position counted in entries and lays the recycled boxes out around it.
 * A drag moves scroll_ and target_ together, while a step or a release moves only target_ and
 * leaves Update to ease scroll_ after it. Layout then places the boxes and redraws those whose
 * entry changed. Once scroll_ equals target_ and no drag is on, it also reports a newly centred
 * entry to the bank.
 */
#include "game/ui/CircularList.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "game/ui/ListBank.h"
#include "game/ui/ListBox.h"

namespace game {

// The remainder keeps the sign of `position`: with 5 entries, -1 stays -1 and is lifted to 4. An
// empty list gives -1.
int CircularList::Wrap(long position, int length) {
  if (length <= 0) return -1;
  const long m = position % length;
  return int(m < 0 ? m + length : m);
}

int CircularList::GetCenteredContentID() const {
  ListBank* b = bank.get();
  const int length = b ? b->GetListLength() : 0;
  return Wrap(std::lround(scroll_), length);
}

// Counts from the rounded target, not from scroll_, so quick presses add up even while the list is
// still moving.
void CircularList::Step(int entries) {
  target_ = std::round(target_) + float(entries);
}

void CircularList::SetCentre(int position) {
  scroll_ = target_ = float(position);
  Layout();
}

void CircularList::OnEnable() {
  // A list opens on its first entry.
  scroll_ = target_ = 0.0f;
  dragging_ = false;
  // No position equals -1, so the opening entry is reported even if it was the last one reported
  // before.
  reportedCentre_ = -1;
  // Wrap never returns -2, so each visible box is redrawn at the next layout.
  shownPosition_.assign(boxes.size(), -2);
  shownContent_.assign(boxes.size(), std::string());
  Layout();
}

void CircularList::OnBeginDrag(const eng::PointerEventData&) {
  dragging_ = true;
}

void CircularList::OnDrag(const eng::PointerEventData& e) {
  if (boxSpacing <= 0.0f) return;
  // Dragging to the right brings the entries on the left towards the centre.
  scroll_ -= e.delta.x / boxSpacing;
  target_ = scroll_;
  Layout();
}

void CircularList::OnEndDrag(const eng::PointerEventData&) {
  dragging_ = false;
  target_ = std::round(scroll_);
}

void CircularList::Update() {
  if (!dragging_ && scroll_ != target_) {
    // Exponential easing keeps the speed independent of the frame rate: at a snapRate of 12 and
    // 1/60 s, k is about 0.18.
    const float k = 1.0f - eng::math::Exp(-snapRate * world().time.unscaledDeltaTime);
    scroll_ += (target_ - scroll_) * k;
    // Easing alone only creeps closer; the exact equality tested by Settled and Layout needs this
    // final jump.
    if (std::fabs(target_ - scroll_) < 0.002f) scroll_ = target_;
  }
  Layout();
}

void CircularList::Layout() {
  ListBank* b = bank.get();
  const int length = b ? b->GetListLength() : 0;
  // Keep the numbers small: the position only matters modulo the length.
  if (length > 0 && std::fabs(target_) > float(length) * 4.0f) {
    // A whole number of turns comes off both values, so the entries shown and the distance left
    // stay the same: with 5 entries, a target of 21 becomes 1.
    const float shift = float(length) * std::floor(target_ / float(length));
    scroll_ -= shift;
    target_ -= shift;
  }
  if (shownPosition_.size() != boxes.size()) {
    shownPosition_.assign(boxes.size(), -2);
    shownContent_.assign(boxes.size(), std::string());
  }
  const long centre = std::lround(scroll_);
  const float frac = scroll_ - float(centre);
  const int half = int(boxes.size()) / 2;
  for (size_t k = 0; k < boxes.size(); ++k) {
    ListBox* box = boxes[k].get();
    if (!box) continue;
    const int offset = int(k) - half;
    // With fewer entries than boxes, the outer boxes would repeat the inner ones: they hide instead.
    const int reach = std::abs(offset) * 2 - (offset > 0 ? 1 : 0);  // order of appearance: 0, +1, -1, +2, ...
    // With 3 entries and 5 boxes, offsets 0, +1 and -1 have reach 0, 1 and 2 and show; +2 and -2
    // have 3 and 4 and hide.
    const bool visible = b && reach < length;
    if (box->gameObject()->activeSelf() != visible) box->gameObject()->SetActive(visible);
    if (!visible) {
      shownPosition_[k] = -2;
      continue;
    }
    box->transform().localPosition.x = (float(offset) - frac) * boxSpacing;
    const int p = Wrap(centre + offset, length);
    std::string content = b->GetListContent(p);
    // The text is compared too, because the bank may put another entry at the same position.
    if (p != shownPosition_[k] || content != shownContent_[k]) {
      shownPosition_[k] = p;
      shownContent_[k] = std::move(content);
      box->Show(*b, p);
    }
  }
  const int centred = Wrap(centre, length);
  if (b && !dragging_ && scroll_ == target_ && centred != reportedCentre_ && centred >= 0) {
    reportedCentre_ = centred;
    b->GetSelectedContentID(centred);
  }
}

}  // namespace game
