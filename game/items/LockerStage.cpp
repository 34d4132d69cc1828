/*
 * Shows the stage while enabled and switches off the cameras outside it, repeating this in
 * LateUpdate to catch any enabled since; disabling reverses both.
 */
#include "game/items/LockerStage.h"

#include "engine/core/World.h"

namespace game {

void LockerStage::RestOtherCameras() {
  const eng::Transform* root = stage ? &stage->transform : nullptr;
  for (eng::Camera* c : world().FindObjectsOfType<eng::Camera>()) {
    // Skipping cameras already off keeps OnDisable from waking one this component did not rest.
    if (!c->enabled()) continue;
    bool onStage = false;
    // Without a stage, root is null and matches no ancestor, so every enabled camera found rests.
    for (const eng::Transform* t = &c->transform(); t && !onStage; t = t->parent()) onStage = t == root;
    if (onStage) continue;
    c->SetEnabled(false);
    rested_.emplace_back(c);
  }
}

void LockerStage::OnEnable() {
  if (eng::GameObject* s = stage.get()) s->SetActive(true);
  RestOtherCameras();
}

void LockerStage::LateUpdate() {
  RestOtherCameras();
}

void LockerStage::OnDisable() {
  if (eng::GameObject* s = stage.get()) s->SetActive(false);
  for (const auto& c : rested_)
    if (eng::Camera* camera = c.get()) camera->SetEnabled(true);
  rested_.clear();
}

}  // namespace game
