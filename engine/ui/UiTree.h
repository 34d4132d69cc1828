#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/ui/RectTransform.h"

namespace eng {

class GameObject;
class World;

// One active UI element with its resolved rectangle, in draw order.
struct UiNode {
  GameObject* object = nullptr;
  Rect rect;  // canvas units
  Rect clip;  // the nearest clipping ancestor's rectangle
  bool clipped = false;
  float scale = 1.0f;  // canvas units to pixels
  int canvasOrder = 0;
  glm::vec2 uiScale{1.0f};  // product of the local scales down to this element: text and corners follow it
};

// Scale that fits the reference canvas into the screen (the smaller ratio), as a portrait phone layout.
float CanvasScale(glm::vec2 screen, glm::vec2 reference);

// Every active element of every active canvas, canvases by sort order, each tree depth-first (later on top).
void WalkUi(const World& world, glm::vec2 screenPixels, std::vector<UiNode>& out);

// Canvas-unit rectangle of one element (walks up to its canvas); false if it is not under a canvas.
bool ResolveRect(const GameObject* object, glm::vec2 screenPixels, Rect& out);

}  // namespace eng
