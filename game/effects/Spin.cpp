/*
 * Turns by rate times frame time, so the speed does not depend on frame rate.
 */
#include "game/effects/Spin.h"

#include "engine/core/World.h"

namespace game {

void Spin::Update() {
  eng::GameObject* t = target ? target.get() : gameObject();
  t->transform.Rotate({0.0f, degreesPerSecond * world().time.deltaTime, 0.0f});
}

}  // namespace game
