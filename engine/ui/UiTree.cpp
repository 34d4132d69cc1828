/*
 * Turns the object tree into rectangles in canvas units. WalkUi lists the visible elements of
 * every enabled root canvas in drawing order, with clip and scale, for callers such as hit
 * testing. ResolveRect works out one object's rectangle by following its parent chain alone,
 * without walking the rest of the tree.
 */
#include "engine/ui/UiTree.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

namespace eng {

float CanvasScale(glm::vec2 screen, glm::vec2 reference) {
  if (reference.x <= 0 || reference.y <= 0) return 1.0f;
  // The smaller ratio lets the whole reference area fit: 1080 x 2400 against 1080 x 1920 gives 1,
  // and the canvas becomes 2400 units high. The lower bound keeps callers from dividing by zero.
  return std::max(1e-4f, std::min(screen.x / reference.x, screen.y / reference.y));
}

namespace {
void Walk(GameObject* o, const Rect& parentRect, const Rect& clip, bool clipped, float scale, int order,
          glm::vec2 parentScale, std::vector<UiNode>& out) {
  if (!o->activeInHierarchy()) return;
  // UI ignores transform scale, except that an element shrunk to nothing (the store panel's shrink effect)
  // shows nothing and takes no pointer. Only x and y count: popups sit at scale (1, 1, 0).
  const glm::vec3& scaled = o->transform.localScale;
  if (scaled.x == 0.0f || scaled.y == 0.0f) return;
  Rect r = parentRect;
  glm::vec2 childScale = parentScale;
  if (auto* rt = o->GetComponent<RectTransform>()) {
    r = rt->Compute(parentRect, parentScale);
    childScale = rt->ChildScale(parentScale);
  }
  // A parent is added before its children, and siblings in order, so a later node lies on top;
  // EventSystem::Hit relies on this.
  out.push_back(UiNode{o, r, clip, clipped, scale, order, childScale});
  Rect childClip = clip;
  bool childClipped = clipped;
  // A scroll view clips its children, not itself: its own node above keeps the outer clip.
  if (o->GetComponent<ScrollRect>()) {
    if (clipped) {
      const float x0 = std::max(clip.x, r.x), y0 = std::max(clip.y, r.y);
      const float x1 = std::min(clip.x + clip.w, r.x + r.w), y1 = std::min(clip.y + clip.h, r.y + r.h);
      // Clips that don't overlap collapse to zero size, which contains no point: x ranges 0..100
      // and 150..250 give x0 150, x1 100 and width 0.
      childClip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    } else {
      childClip = r;
    }
    childClipped = true;
  }
  for (Transform* c : o->transform.children())
    Walk(c->gameObject(), r, childClip, childClipped, scale, order, childScale, out);
}

Rect CanvasRect(const Canvas* c, glm::vec2 screen, float& scale) {
  scale = CanvasScale(screen, c->referenceResolution);
  return {0, 0, screen.x / scale, screen.y / scale};
}
}  // namespace

void WalkUi(const World& world, glm::vec2 screen, std::vector<UiNode>& out) {
  out.clear();
  std::vector<Canvas*> canvases = world.FindObjectsOfType<Canvas>();
  // Nested canvases are walked as part of their root canvas.
  canvases.erase(std::remove_if(canvases.begin(), canvases.end(),
                                [](Canvas* c) {
                                  const Transform* p = c->transform().parent();
                                  // The search starts at the parent so that a canvas doesn't find
                                  // itself.
                                  return p && p->gameObject()->GetComponentInParent<Canvas>();
                                }),
                 canvases.end());
  // Stable, so canvases with equal sortOrder keep the order in which they were found.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  for (Canvas* c : canvases) {
    if (!c->isActiveAndEnabled()) continue;
    float scale = 1;
    const Rect root = CanvasRect(c, screen, scale);
    // The root's sortOrder is passed to every node below it, including those under nested
    // canvases.
    Walk(c->gameObject(), root, root, false, scale, c->sortOrder, glm::vec2(1.0f), out);
  }
}

// Returns false and leaves `out` untouched when the object has no canvas above or on it. Active
// state and clipping are not looked at, so a hidden object resolves too.
bool ResolveRect(const GameObject* object, glm::vec2 screen, Rect& out) {
  std::vector<const GameObject*> chain;
  const Canvas* canvas = nullptr;
  for (const Transform* t = &object->transform; t; t = t->parent()) {
    chain.push_back(t->gameObject());
    // Overwritten at each canvas on the way up, so the outermost one remains.
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) canvas = c;
  }
  if (!canvas) return false;
  float scale = 1;
  Rect r = CanvasRect(canvas, screen, scale);
  bool started = false;
  glm::vec2 parentScale(1.0f);
  // Runs from the root down, because each rectangle needs its parent's. Objects above the canvas
  // and the canvas object itself are skipped, and one without a RectTransform passes its parent's
  // rectangle and scale on unchanged.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if ((*it)->GetComponent<Canvas>() == canvas) started = true;
    if (!started || (*it)->GetComponent<Canvas>() == canvas) continue;
    if (auto* rt = (*it)->GetComponent<RectTransform>()) {
      r = rt->Compute(r, parentScale);
      parentScale = rt->ChildScale(parentScale);
    }
  }
  out = r;
  return true;
}

}  // namespace eng
