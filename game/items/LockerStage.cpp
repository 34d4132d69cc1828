#include "game/items/LockerStage.h"

namespace game {

void LockerStage::OnEnable() {
  if (eng::GameObject* s = stage.get()) s->SetActive(true);
  if (eng::Camera* c = sceneCamera.get()) c->SetEnabled(false);
}

void LockerStage::OnDisable() {
  if (eng::GameObject* s = stage.get()) s->SetActive(false);
  if (eng::Camera* c = sceneCamera.get()) c->SetEnabled(true);
}

}  // namespace game
