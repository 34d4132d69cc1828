#pragma once
#include "game/art/ModelNode.h"

namespace art {

// Menu scenery.
class SceneryArt {
 public:
  // Little green planet the runner stands on in the menu: origin at its centre, top at y = radius.
  // Flowers, tufts, rocks and small trees dot its upper half, leaving a clear cap of about 1.9
  // around the top for the runner. Root "Globe" ("Painted").
  static ModelNode Globe(float radius = 6.0f);
  // Open cone of light, apex at `height`, lit circle of `radius` on the ground; origin at the
  // circle's centre. Root "Spotlight" ("Spotlight", transparent).
  static ModelNode Spotlight(float height = 4.0f, float radius = 1.1f);
};

}  // namespace art
