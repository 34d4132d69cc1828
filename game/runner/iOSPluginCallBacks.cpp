/*
 * Turns the target object each frame at the set speed scaled by frame time; the down direction
 * flips only the x component.
 */
#include "game/runner/iOSPluginCallBacks.h"

#include "engine/core/World.h"

namespace game {

void iOSPluginCallBacks::Update() {
  eng::GameObject* o = rotatorObject.get();
  if (!o) return;
  const float dt = world().time.deltaTime;
  const glm::vec3 speed = direction == Direction::up
                              ? rotationSpeed
                              : glm::vec3(-rotationSpeed.x, rotationSpeed.y, rotationSpeed.z);
  o->transform.RotateWorld(speed * dt);
}

}  // namespace game
