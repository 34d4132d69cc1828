#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"

namespace game {

// On the locker panel: while it is up, the locker's stage (its models, camera and light) is shown
// and every other camera rests, so the stage's camera is the one drawn, even after a camera switch.
class LockerStage : public eng::Component {
 public:
  eng::Handle<eng::GameObject> stage;

  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void RestOtherCameras();
  std::vector<eng::Handle<eng::Camera>> rested_;  // woken again when the panel goes
};

}  // namespace game
