#pragma once
#include "game/art/ModelNode.h"

namespace art {

// Obstacles: origin at the centre of the base on y = 0, at most 1.2 wide in x unless said. Each root
// is a mesh-less node (the one the game tags, moves and lets fall) named so the game's name rules
// match ("RockWall", "fence", "Water", "Deep water"); the meshes are its children. The game sets
// an obstacle's root at piece y = 0, which is TerrainArt::kGroundTop (0.35) above the ground top,
// so the builder lowers the children by that much (or parents the root through an offset node).
class ObstacleArt {
 public:
  // Jump over: 1.1 wide, 0.75 tall, 0.4 deep (its feet), a solid red/white striped wall with chevrons
  // pointing up. -> 0 "Model"
  static ModelNode LowBarrier();
  // Slide under: two thin dark posts, a yellow/black board 1.2 wide from y 1.05 to 1.6 with chevrons
  // pointing down, open under it. -> 0 "Model"
  static ModelNode HighBar();
  // Dodge only: 1.15 wide, 2.6 tall, 0.9 deep heap of rock ("Rock"). -> 0 "Model"
  static ModelNode RockWall();
  // Wooden fence, 1.1 wide, 0.9 tall, jumpable ("Wood"); root "Wooden fence". -> 0 "Model"
  static ModelNode Fence();
  // The extra barrier across all three columns: 4.2 wide, 0.5 deep, base at y -1.07, top at 0 (the
  // game scales it by (1, 1.5, 1) and sets its origin 1.6 above the ground). -> 0 "Model"
  static ModelNode Barrier();
  // Pond in one column: 1.1 wide, 3 long, surface at y 0.02. Root "Water" -> 0 "Rim" ("Painted":
  // stones and a dark floor), 1 "Surface" ("Water").
  static ModelNode WaterPool();
  // Full-width deep water for under the bridges: top at y 0, 1 deep. Root "Deep water" -> 0 "Surface".
  static ModelNode DeepWater(float length = 20.0f, float width = 4.6f);
  // Wooden crate, 0.8 wide, 0.75 tall: a plain low obstacle. -> 0 "Model"
  static ModelNode Crate();
  // Two traffic cones joined by a striped bar, 1.16 wide, 0.75 tall: a plain low obstacle. -> 0 "Model"
  static ModelNode ConePair();
};

}  // namespace art
