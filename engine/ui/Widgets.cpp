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

void ScrollRect::OnDrag(const PointerEventData& e) {
  GameObject* c = content.get();
  if (!c) return;
  glm::vec3 p = c->transform.localPosition;
  if (horizontal) p.x += e.delta.x;
  if (vertical) p.y += e.delta.y;
  c->transform.localPosition = p;
}

}  // namespace eng
