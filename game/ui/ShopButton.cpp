#include "game/ui/ShopButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Widgets.h"

namespace game {

namespace {
// How far [lo, hi] must move to lie inside [viewLo, viewHi]; aligns the low edge when it cannot fit.
float ShiftIntoView(float lo, float hi, float viewLo, float viewHi) {
  if (hi - lo > viewHi - viewLo || lo < viewLo) return viewLo - lo;
  if (hi > viewHi) return viewHi - hi;
  return 0.0f;
}
}  // namespace

void ShopButton::UpdatePosition() {
  const eng::Transform* parent = transform().parent();
  eng::ScrollRect* scroll = parent ? parent->gameObject()->GetComponentInParent<eng::ScrollRect>() : nullptr;
  if (!scroll) return;
  eng::GameObject* content = scroll->content.get();
  if (!content) return;
  const eng::EventSystem* events = world().GetService<eng::EventSystem>();
  const glm::vec2 screen = events ? events->screenSize() : glm::vec2(1080.0f, 1920.0f);
  eng::Rect view, button;
  if (!eng::ResolveRect(scroll->gameObject(), screen, view) ||
      !eng::ResolveRect(gameObject(), screen, button))
    return;
  glm::vec3& p = content->transform.localPosition;
  if (scroll->horizontal) p.x += ShiftIntoView(button.x, button.x + button.w, view.x, view.x + view.w);
  // A vertical list reads from the top: a button taller than the view shows its top edge.
  if (scroll->vertical) p.y -= ShiftIntoView(-(button.y + button.h), -button.y, -(view.y + view.h), -view.y);
}

}  // namespace game
