#pragma once
#include "game/runner/Shape.h"

namespace game {

// The plane form: fastest, flies over every obstacle.
class Plane : public Shape {
 public:
  int extraSpeed() const override { return 20; }
  void DieEffect() override;
};

}  // namespace game
