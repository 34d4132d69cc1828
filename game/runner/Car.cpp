/*
 * Switches the car's death effect and wheels by child position, so reordering the model's children
 * breaks it.
 */
#include "game/runner/Car.h"

#include "engine/core/World.h"

namespace game {

eng::GameObject* Car::DeathEffect() const {
  eng::Transform* t = transform().GetChild(1);
  return t ? t->gameObject() : nullptr;
}

void Car::DieEffect() {
  // The shared Shape part runs first, then the car's own effect.
  Shape::DieEffect();
  if (eng::GameObject* fx = DeathEffect()) fx->SetActive(true);
}

void Car::CloseDieEffect() {
  Shape::CloseDieEffect();
  if (eng::GameObject* fx = DeathEffect()) fx->SetActive(false);
}

void Car::SetWheels(bool on) {
  eng::Transform* model = transform().GetChild(0);
  eng::Transform* shell = model ? model->GetChild(0) : nullptr;
  if (!shell) return;
  // Wheels missing from the model are skipped.
  for (int i = 3; i <= 6; ++i)
    if (eng::Transform* wheel = shell->GetChild(i)) wheel->gameObject()->SetActive(on);
}

}  // namespace game
