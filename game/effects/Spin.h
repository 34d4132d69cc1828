#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

// Turns a part about its vertical axis at a steady rate (the power-up tokens' "Mundo").
class Spin : public eng::Component {
 public:
  float degreesPerSecond = -144.0f;
  eng::Handle<eng::GameObject> target;  // the object's own transform when empty

  void Update() override;
};

}  // namespace game
