#pragma once
#include "game/runner/Shape.h"

namespace game {

// The tank form: slower, rolls through everything but water.
class Tank : public Shape {
 public:
  int extraSpeed() const override { return -5; }
  void DieEffect() override;
};

}  // namespace game
