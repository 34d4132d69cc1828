#include "game/effects/FallingPalm.h"

#include <algorithm>

#include "engine/core/World.h"

namespace game {

void FallingPalm::Awake() {
  if (!trunk)
    if (eng::Transform* t = transform().Find("Trunk")) trunk = t->gameObject();
}

void FallingPalm::Update() {
  eng::GameObject* t = trunk.get();
  if (!t) return;
  if (elapsed_ < 0.0f) {
    if (transform().position().z > kTriggerZ) return;
    elapsed_ = 0.0f;
  }
  if (elapsed_ >= kDuration) return;
  elapsed_ = std::min(elapsed_ + world().time.deltaTime, kDuration);
  const float k = elapsed_ / kDuration;
  // A positive turn about z lays the trunk along its local -x, which is world +x (outwards over the
  // bank) since the palm stands turned half round about y.
  t->transform.SetLocalEulerAngles({0.0f, 0.0f, kAngle * k * k});
}

void FallingPalm::OnDisable() {
  world().Destroy(gameObject());
}

}  // namespace game
