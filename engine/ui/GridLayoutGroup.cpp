/*
 * Places child rectangles in a grid on each LateUpdate, overwriting their anchor, pivot, size and
 * x, y position, so values set elsewhere don't last.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void GridLayoutGroup::Arrange() {
  const auto* own = GetComponent<RectTransform>();
  const float width = own ? own->size.x : 0.0f;
  const int cols = columns > 0 ? columns : 1;
  // Rows are centred across the width left after the padding.
  const float used = float(cols) * cellSize.x + float(cols - 1) * spacing.x;
  // Width 1080 with two 400 cells, spacing 15 and no padding uses 815, so left is 132.5 and the
  // cell centres fall at 332.5 and 747.5.
  const float left = padding.x + (width - padding.x - padding.z - used) * 0.5f;
  int n = 0;
  for (Transform* t : transform().children()) {
    GameObject* o = t->gameObject();
    if (o->destroyed() || !o->activeSelf()) continue;
    auto* rt = o->GetComponent<RectTransform>();
    if (!rt) continue;
    // With a top-left anchor and centred pivot, localPosition is the offset to the cell's centre,
    // negative in y because y runs up.
    rt->anchor = {0.0f, 1.0f};
    rt->pivot = {0.5f, 0.5f};
    rt->stretch = false;
    rt->size = cellSize;
    const int row = n / cols, col = n % cols;
    t->localPosition.x = left + float(col) * (cellSize.x + spacing.x) + cellSize.x * 0.5f;
    t->localPosition.y = -(padding.w + float(row) * (cellSize.y + spacing.y) + cellSize.y * 0.5f);
    // Counts placed children only, so skipped ones leave no gap.
    ++n;
  }
}

}  // namespace eng
