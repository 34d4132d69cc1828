#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"

namespace game {

// On the locker panel: while it is up, the locker's stage (its models, camera and light) is shown
// and the scene's own camera rests, so the stage's camera is the one drawn.
class LockerStage : public eng::Component {
 public:
  eng::Handle<eng::GameObject> stage;
  eng::Handle<eng::Camera> sceneCamera;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace game
