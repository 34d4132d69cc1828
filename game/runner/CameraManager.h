#pragma once
#include <vector>

#include "engine/core/Handle.h"
#include "engine/render/Camera.h"

namespace game {

// A keyboard switcher between the scene's cameras (key C), for looking at the world from elsewhere.
class CameraManager : public eng::Component {
 public:
  std::vector<eng::Handle<eng::Camera>> cameras;
  int cameraIndex = 0;

  void Update() override;
};

}  // namespace game
