#pragma once
#include "engine/render/RenderFrame.h"

namespace eng {

// Scene-wide look that game effects may change (published as a world service by the engine).
struct RenderSettings {
  CurveData curve;
  LightData light;  // direction and colour are taken from the scene's Light when there is one
};

}  // namespace eng
