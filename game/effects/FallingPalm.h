#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

// Scenery: a palm at the track's edge that topples over the bank, away from the columns, as the
// runner comes near. It has no collider and blocks nothing. A palm belongs to one pass of its piece:
// it goes when the piece is handed back (or the scene is unloaded).
class FallingPalm : public eng::Component {
 public:
  static constexpr float kTriggerZ = 30.0f;  // world z at which it starts to fall
  static constexpr float kDuration = 1.1f;   // seconds to come down
  static constexpr float kAngle = 72.0f;     // degrees; it comes to rest on the rising bank

  eng::Handle<eng::GameObject> trunk;  // pivots at its base

  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  float elapsed_ = -1.0f;  // < 0 while standing
};

}  // namespace game
