#pragma once
#include <array>

#include "engine/core/Component.h"

namespace game {

// Placement rules carried by each obstacle template of the catalogue.
class Obstacle : public eng::Component {
 public:
  std::array<bool, 3> canSpawnOnColumn{true, true, true};  // left, middle, right
  bool acceptArcade = false;                               // an arc of collectibles may be laid over it
  int minimumColumDistanceBetweenOtherObstacle = 1;  // least column distance to another obstacle on the piece
};

}  // namespace game
