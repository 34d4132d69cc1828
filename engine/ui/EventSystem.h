#pragma once
#include <glm/glm.hpp>
#include <map>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Widgets.h"

namespace eng {

class World;

// Turns pointer presses, moves and releases into clicks on the top-most interactable button under the
// pointer and into drag begin / drag / end on the nearest drag receiver.
class EventSystem {
 public:
  explicit EventSystem(World& world) : world_(world) {}

  void SetScreenSize(glm::vec2 pixels) { screen_ = pixels; }
  glm::vec2 screenSize() const { return screen_; }

  void PointerDown(int id, glm::vec2 screenPixels);
  void PointerMove(int id, glm::vec2 screenPixels);
  void PointerUp(int id, glm::vec2 screenPixels);
  // A turn of the mouse wheel over a point: the nearest scroll view under it moves its content.
  void Wheel(glm::vec2 screenPixels, float notches);
  void CancelAll();

  // The top-most element under a point that takes pointer input (for tests and the driver).
  GameObject* Hit(glm::vec2 screenPixels);
  glm::vec2 ToCanvas(glm::vec2 screenPixels) const;
  glm::vec2 ToScreen(glm::vec2 canvasUnits) const;

  static constexpr float kDragThreshold = 10.0f;  // pixels before a press becomes a drag
  static constexpr float kWheelStep = 120.0f;     // canvas units a notch of the wheel scrolls

 private:
  struct PointerState {
    Handle<Button> button;
    Handle<DragReceiver> drag;
    glm::vec2 pressScreen{0.0f};
    glm::vec2 lastCanvas{0.0f};
    bool dragging = false;
  };
  PointerEventData MakeData(int id, const PointerState& s, glm::vec2 screenPixels) const;

  World& world_;
  glm::vec2 screen_{1080.0f, 1920.0f};
  std::map<int, PointerState> pointers_;
  std::vector<UiNode> nodes_;
};

}  // namespace eng
