#pragma once
#include "game/runner/Shape.h"

namespace game {

// The car form: faster, and spent on any obstacle but a rock wall or water. Child 0 is the car
// model (its first child holds the wheels at 3..6), child 1 the death effect.
class Car : public Shape {
 public:
  int extraSpeed() const override { return 10; }
  void DieEffect() override;
  void CloseDieEffect() override;
  void SetWheels(bool on);

 private:
  eng::GameObject* DeathEffect() const;
};

}  // namespace game
