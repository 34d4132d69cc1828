#pragma once
#include "engine/core/Component.h"

namespace game {

// The curved-horizon look: while active, the world bends down (and a little sideways) with distance.
class CurvedWorld : public eng::Component {
 public:
  float bendY = -0.0022f;  // height lost per unit of depth squared
  float bendX = 0.0f;      // sideways drift per unit of depth squared
  // The haze beyond the hill's crest, in camera distance: new pieces are laid behind it, so what rises
  // over the crest comes out of the haze instead of appearing in one frame.
  float hazeStart = 42.0f;
  float hazeEnd = 54.0f;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace game
