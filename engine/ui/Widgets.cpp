#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace eng {

bool Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  Invoke();
  return true;
}

void Button::Invoke() {
  // Copy: a handler may rebind the button or reload the scene.
  const auto handlers = onClick_;
  for (const auto& h : handlers) h();
}

void Slider::SetValue(float v) {
  v = std::clamp(v, minValue, maxValue);
  if (wholeNumbers) v = std::round(v);
  if (v == value) return;
  value = v;
  const auto handlers = onValueChanged;
  for (const auto& h : handlers) h(value);
}

void Slider::SetFromCanvasX(float canvasX) {
  if (!interactable) return;
  const float w = std::max(rect.w, 1.0f);
  SetValue(minValue + (maxValue - minValue) * std::clamp((canvasX - rect.x) / w, 0.0f, 1.0f));
}

void ScrollRect::ScrollBy(glm::vec2 delta) {
  GameObject* c = content.get();
  if (!c) return;
  glm::vec3 p = c->transform.localPosition;
  if (horizontal) p.x += delta.x;
  if (vertical) p.y += delta.y;
  c->transform.localPosition = p;
  const auto* crt = c->GetComponent<RectTransform>();
  if (!clampContent || !crt || c->transform.parent() != &transform()) return;
  // Content shorter than the view rests at its start (left, or top for a vertical list); longer
  // content may not uncover the view past either end.
  const Rect cr = crt->Compute(rect);
  if (horizontal) {
    if (cr.w <= rect.w || cr.x > rect.x)
      p.x += rect.x - cr.x;
    else if (cr.x + cr.w < rect.x + rect.w)
      p.x += rect.x + rect.w - (cr.x + cr.w);
  }
  if (vertical) {
    const float top = rect.y + rect.h, contentTop = cr.y + cr.h;
    if (cr.h <= rect.h || contentTop < top)
      p.y += top - contentTop;
    else if (cr.y > rect.y)
      p.y += rect.y - cr.y;
  }
  c->transform.localPosition = p;
}

}  // namespace eng
