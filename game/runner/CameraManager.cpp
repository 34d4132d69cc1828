/*
 * Steps to the next camera on each key press, wrapping from the last to the first.
 */
#include "game/runner/CameraManager.h"

#include <string>

#include "engine/core/World.h"

namespace game {

void CameraManager::Update() {
  if (cameras.empty() || !world().input.GetKeyDown("C")) return;
  cameraIndex = (cameraIndex + 1) % int(cameras.size());
  // All go off first, so the chosen one ends up on.
  for (auto& c : cameras)
    if (c) c->gameObject()->SetActive(false);
  if (eng::Camera* c = cameras[size_t(cameraIndex)].get()) c->gameObject()->SetActive(true);
  world().log.Debug(std::to_string(cameraIndex));
}

}  // namespace game
