#pragma once
#include "game/runner/Shape.h"

namespace game {

// The runner on foot.
class Body : public Shape {
 public:
  int extraSpeed() const override { return 0; }
  void DieEffect() override {}
};

}  // namespace game
