/*
 * Routes pointer input to interface elements. A press finds the top element under the point,
 * climbs its parents up to the nearest canvas for a button and a drag receiver, and stores both
 * under the pointer's id. Moves turn that press into a drag once it passes the threshold, and the
 * release ends the drag or delivers a click. Targets are kept as handles and tested again at each
 * use, because callbacks may remove objects.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/World.h"

namespace eng {

namespace {
bool TakesPointer(const GameObject* o) {
  if (auto* img = o->GetComponent<Image>(); img && img->isActiveAndEnabled() && img->raycastTarget)
    return true;
  if (auto* txt = o->GetComponent<Text>(); txt && txt->isActiveAndEnabled() && txt->raycastTarget)
    return true;
  if (o->GetComponent<DragReceiver>()) return true;
  return false;
}
}  // namespace

// Screen y runs down and canvas y runs up, so y is flipped before scaling. On a 540 x 960 screen
// the scale is 0.5, and pixel (270, 240) becomes (540, 1440).
glm::vec2 EventSystem::ToCanvas(glm::vec2 p) const {
  const float s = CanvasScale(screen_, {1080.0f, 1920.0f});
  return {p.x / s, (screen_.y - p.y) / s};
}

glm::vec2 EventSystem::ToScreen(glm::vec2 c) const {
  const float s = CanvasScale(screen_, {1080.0f, 1920.0f});
  return {c.x * s, screen_.y - c.y * s};
}

GameObject* EventSystem::Hit(glm::vec2 screenPixels) {
  WalkUi(world_, screen_, nodes_);
  GameObject* best = nullptr;
  int bestOrder = 0;
  for (const UiNode& n : nodes_) {
    // Each node brings its own canvas's scale, since reference resolutions may differ; ToCanvas
    // assumes 1080 x 1920.
    const glm::vec2 c{screenPixels.x / n.scale, (screen_.y - screenPixels.y) / n.scale};
    if (!n.rect.Contains(c) || (n.clipped && !n.clip.Contains(c))) continue;
    if (!TakesPointer(n.object)) continue;
    // Later nodes draw on top; canvases come in sort order.
    if (!best || n.canvasOrder >= bestOrder) {
      best = n.object;
      bestOrder = n.canvasOrder;
    }
  }
  return best;
}

PointerEventData EventSystem::MakeData(int id, const PointerState& s, glm::vec2 screenPixels) const {
  PointerEventData d;
  d.pointerId = id;
  d.screenPosition = screenPixels;
  d.pressScreenPosition = s.pressScreen;
  d.position = ToCanvas(screenPixels);
  d.pressPosition = ToCanvas(s.pressScreen);
  // lastCanvas stays at the press point until the threshold is passed, so the first drag's delta
  // covers the whole way from the press.
  d.delta = d.position - s.lastCanvas;
  return d;
}

void EventSystem::PointerDown(int id, glm::vec2 p) {
  PointerState s;
  s.pressScreen = p;
  s.lastCanvas = ToCanvas(p);
  if (GameObject* hit = Hit(p)) {
    // The first match on the way up wins, so the nearest enabled button and receiver are taken,
    // possibly from different objects. The canvas's own components are still considered before the
    // climb stops.
    for (const Transform* t = &hit->transform; t; t = t->parent()) {
      GameObject* o = t->gameObject();
      if (!s.button)
        if (auto* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) s.button = b;
      if (!s.drag)
        if (auto* d = o->GetComponent<DragReceiver>(); d && d->isActiveAndEnabled()) s.drag = d;
      if (o->GetComponent<Canvas>()) break;
    }
  }
  if (Button* b = s.button.get(); b && b->interactable) b->pressed = true;
  // Gives the receiver its current rectangle before any drag callback runs.
  if (DragReceiver* d = s.drag.get()) ResolveRect(d->gameObject(), screen_, d->rect);
  pointers_[id] = s;
}

void EventSystem::PointerMove(int id, glm::vec2 p) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  PointerState& s = it->second;
  DragReceiver* d = s.drag.get();
  if (!s.dragging) {
    if (glm::length(p - s.pressScreen) < kDragThreshold) return;
    s.dragging = true;
    // A drag on a button's parent area still goes to the receiver; the button's press is dropped
    // only when the receiver is the button itself or an ancestor that scrolls.
    if (d) d->OnBeginDrag(MakeData(id, s, p));
  }
  // Fetched again because OnBeginDrag may have destroyed the receiver.
  if ((d = s.drag.get())) d->OnDrag(MakeData(id, s, p));
  s.lastCanvas = ToCanvas(p);
}

void EventSystem::PointerUp(int id, glm::vec2 p) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  // The state is copied and its entry erased before any callback runs, so a callback that starts
  // or cancels presses doesn't meet this finished one.
  PointerState s = it->second;
  pointers_.erase(it);
  if (Button* b = s.button.get()) b->pressed = false;
  if (s.dragging) {
    if (DragReceiver* d = s.drag.get()) d->OnEndDrag(MakeData(id, s, p));
    // Once a press has become a drag it gives no click, even if no receiver took the drag.
    return;
  }
  if (!s.button)
    if (DragReceiver* d = s.drag.get()) d->OnPointerClick(MakeData(id, s, p));
  // A click needs the release over the same button.
  if (Button* b = s.button.get()) {
    GameObject* hit = Hit(p);
    // The hit is often a label or image inside the button, so its ancestors are compared too. The
    // loop must end right after Click, which may destroy the objects being climbed.
    for (const Transform* t = hit ? &hit->transform : nullptr; t; t = t->parent())
      if (t->gameObject() == b->gameObject()) {
        b->Click();
        break;
      }
  }
}

void EventSystem::Wheel(glm::vec2 p, float notches) {
  if (notches == 0.0f) return;
  GameObject* hit = Hit(p);
  for (const Transform* t = hit ? &hit->transform : nullptr; t; t = t->parent()) {
    GameObject* o = t->gameObject();
    // A scroll view that is disabled, has no content or has both axes off is passed over, letting
    // an outer one take the wheel.
    if (auto* s = o->GetComponent<ScrollRect>();
        s && s->isActiveAndEnabled() && s->content && (s->vertical || s->horizontal)) {
      ResolveRect(o, screen_, s->rect);
      // Toward the player shows what lies further on: content moves up, or left in a row.
      const float step = notches * kWheelStep;
      // Vertical wins when both axes are on. Two notches give (0, 240) there, and (-240, 0) in a
      // view that only scrolls sideways.
      s->ScrollBy(s->vertical ? glm::vec2(0.0f, step) : glm::vec2(-step, 0.0f));
      return;
    }
    if (o->GetComponent<Canvas>()) break;
  }
}

// Drops every press without a click or OnEndDrag; later moves and releases with those ids find no
// entry and are ignored.
void EventSystem::CancelAll() {
  for (auto& [id, s] : pointers_)
    if (Button* b = s.button.get()) b->pressed = false;
  pointers_.clear();
}

}  // namespace eng
