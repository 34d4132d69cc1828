#pragma once
#include "engine/core/Component.h"

namespace game {

// The shop's preview view grows in when it opens.
class Preview : public eng::Component {
 public:
  float speed = 4.0f;  // scale units per second of the grow-in

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace game
