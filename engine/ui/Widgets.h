#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/RenderFrame.h"
#include "engine/ui/RectTransform.h"

namespace eng {

// Root of a UI tree; scales the 1080 x 1920 reference canvas to the screen.
class Canvas : public Component {
 public:
  int sortOrder = 0;  // higher draws on top and is hit first
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
};

// A coloured rectangle, optionally a picture, optionally drawn as a radial (clockwise from the top) fill.
class Image : public Component {
 public:
  glm::vec4 color{1.0f};
  std::string picture;
  bool radial = false;
  float fillAmount = 1.0f;    // 0..1, radial images only
  float cornerRadius = 0.0f;  // canvas units
  bool raycastTarget = true;
};

class Text : public Component {
 public:
  std::string text;
  float fontSize = 48.0f;  // canvas units
  glm::vec4 color{1.0f};
  TextAlign align = TextAlign::Center;
  bool bold = false;
  bool alignTop = false;  // long texts (information pages) start at the top of their rectangle
  bool raycastTarget = false;
  bool shrinkToFit = false;  // drawn on one line, smaller than fontSize when it would not fit its box
};

// Clicked by the event system when pressed and released over it while interactable.
class Button : public Component {
 public:
  bool interactable = true;
  glm::vec4 normalTint{1.0f};
  glm::vec4 pressedTint{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledTint{0.6f, 0.6f, 0.6f, 0.5f};
  bool pressed = false;  // held down by a pointer now

  void AddListener(std::function<void()> fn) { onClick_.push_back(std::move(fn)); }
  void RemoveAllListeners() { onClick_.clear(); }
  // Fires the click handlers as a press would; nothing when not interactable or inactive.
  bool Click();
  // Fires the handlers whatever the state (a scene script pressing the button by code).
  void Invoke();
  glm::vec4 CurrentTint() const { return !interactable ? disabledTint : pressed ? pressedTint : normalTint; }

 private:
  std::vector<std::function<void()>> onClick_;
};

struct PointerEventData {
  glm::vec2 position{0.0f};                                   // canvas units
  glm::vec2 pressPosition{0.0f};                              // canvas units
  glm::vec2 delta{0.0f};                                      // canvas units since the previous drag event
  glm::vec2 screenPosition{0.0f}, pressScreenPosition{0.0f};  // window pixels, y down
  int pointerId = 0;
};

// Anything that takes drags (the swipe area, scroll views, sliders).
class DragReceiver : public Component {
 public:
  Rect rect;  // this element's rectangle at the press, canvas units (set by the event system)
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
  // A press released before it became a drag, with no button under it.
  virtual void OnPointerClick(const PointerEventData&) {}
};

class Slider : public DragReceiver {
 public:
  float value = 1.0f;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  bool interactable = true;
  std::vector<std::function<void(float)>> onValueChanged;
  void SetValue(float v);  // clamps, rounds for whole numbers, notifies on change
  void SetFromCanvasX(float canvasX);
  void OnBeginDrag(const PointerEventData& e) override { SetFromCanvasX(e.position.x); }
  void OnDrag(const PointerEventData& e) override { SetFromCanvasX(e.position.x); }
};

// Clips its children to its rectangle and scrolls `content` with drags.
class ScrollRect : public DragReceiver {
 public:
  Handle<GameObject> content;
  bool horizontal = false;
  bool vertical = true;
  bool clampContent = false;  // drags stop at the content's ends: it never leaves the view empty
  void OnDrag(const PointerEventData& e) override { ScrollBy(e.delta); }
  // Moves the content by canvas units along the axes it scrolls on, held at its ends when clamped.
  void ScrollBy(glm::vec2 delta);
};

}  // namespace eng
