#pragma once
#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

// The locker's drag area: a horizontal drag spins the model, which coasts on after release.
class LockerSwipes : public eng::DragReceiver {
 public:
  eng::Handle<eng::GameObject> norrik;  // the model the drag turns
  bool coasting = true;                 // spinning on by itself
  float dragDelta = 0.0f;               // pointer x movement of the last drag step, screen pixels, signed
  float spinSpeed = 0.0f;               // degrees per step
  glm::vec2 lastPointer{0.0f};          // screen pixels

  static constexpr float kDragGain = 50.0f;    // degrees per pixel per second of frame time
  static constexpr float kMaxStep = 10.0f;     // degrees per drag event
  static constexpr float kCoastDecay = 0.95f;  // per frame

  void OnBeginDrag(const eng::PointerEventData& e) override;
  void OnDrag(const eng::PointerEventData& e) override;
  void OnEndDrag(const eng::PointerEventData& e) override;
  void Update() override;

 private:
  void Turn(float degrees);
  float Direction() const { return dragDelta < 0.0f ? -1.0f : 1.0f; }
};

}  // namespace game
