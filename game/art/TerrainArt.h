#pragma once
#include <cstdint>

#include "game/art/MeshBuilder.h"
#include "game/art/ModelNode.h"

namespace art {

// Track pieces and their scenery. A piece is 20 long (z -10..10, origin at its centre); the
// playable strip is |x| <= 2.3 with its walkable top at y = -0.35 (the piece sits at world y 0.8,
// so the ground is at world 0.45); banks rise on both sides out to |x| = 9. Every piece has the same
// cross-section at its ends, so any two join without a seam. Bank props are planted at
// |x| >= kPropMinX (palms and trees further out), so nothing decorative reaches over |x| < 2.4.
//
// Obstacles are placed at piece y = 0, which is 0.35 above the ground top: offset obstacle meshes
// by kGroundTop when parenting them to a piece.
class TerrainArt {
 public:
  static constexpr float kPieceLength = 20.0f;
  static constexpr float kStripHalfWidth = 2.3f;
  static constexpr float kBankHalfWidth = 9.0f;
  static constexpr float kGroundTop = -0.35f;  // walkable top, piece space
  static constexpr float kWaterTop = -0.8f;    // water surface of bridge pieces, piece space
  static constexpr float kRiverBed = -1.8f;
  static constexpr float kPropMinX = 3.4f;
  static constexpr int kPlainVariants = 12;
  static constexpr float kPlankWidth = 1.15f;   // one column of bridge
  static constexpr float kPlankSection = 2.5f;  // longest plank section (one collider each)

  // Root "PlainLand" -> 0 "Ground", 1 "Props" (both "Painted"). Variants 0..11 (wrapped) differ in
  // tint and bank props (flowers, rocks, bushes, trees, palms, a bank fence).
  static ModelNode PlainLand(int variant);
  // Root "EarthLand" -> 0 "Ground", 1 "Props": a brown dirt track with stony banks.
  static ModelNode EarthLand();
  // The narrow bridge head: land for z < -1, water beyond. Root "BridgeHead" ->
  //   0 "Ground" ("Painted": land, river bed, side banks and a few palms), 1 "Water" (surface at kWaterTop),
  //   2 "BridgeStart" = BridgePlank(5.5, -1), 3 "BridgeEnd" = BridgePlank(5.5, 4.5), both centred on
  //   x = 0 with their geometry in piece space, so the game can move them to a column by x alone.
  static ModelNode BridgeHead();
  // Headless bridge piece over water. Root "BridgeSpan" -> 0 "Ground", 1 "Water",
  //   2 "PlanksLeft" (x -1.2), 3 "PlanksMiddle" (x 0), 4 "PlanksRight" (x 1.2): BridgePlank(20, -10)
  //   per column, 0.05 apart, so the three read as one wide deck.
  static ModelNode BridgeSpan();
  // Group "Bridge" at the origin; children "Plank": sections of at most kPlankSection, each node at
  // its section's centre on the deck top (y = kGroundTop, z from startZ to startZ + length),
  // kPlankWidth wide, with their stringers and posts down to the river bed ("Wood").
  static ModelNode BridgePlank(float length, float startZ);
  // Transparent faceted surface ("Water") centred on the origin at y = 0.
  static ModelNode Water(float length, float width);
  // Little sailing boat, 2.6 long. Origin 0.5 above its keel (deck at +0.15, mast top 2.1): placed at
  // piece y -0.65 with scale 0.45 it floats with its keel just under the water.
  static ModelNode Boat();
  // Palm, base at the origin ("Painted").
  static ModelNode Palm(float height);
  // Root "FallingPalm" -> 0 "Trunk": a 3.0 palm whose node is its trunk's base. Turning "Trunk" to
  // (0, 0, -90) lays it along its local +x (across the track once the game turns it by -180 about y).
  static ModelNode FallingPalm();

  // Bank props drawn into a builder at its current transform, base on y = 0.
  static void AddPalmTo(MeshBuilder& b, float height, float lean, uint32_t seed);
  static void AddBushTo(MeshBuilder& b, float size, uint32_t seed);
  static void AddRockTo(MeshBuilder& b, float size, uint32_t seed);
  static void AddFlowerTo(MeshBuilder& b, const glm::vec4& petals, uint32_t seed);
  static void AddTuftTo(MeshBuilder& b, uint32_t seed);
  static void AddTreeTo(MeshBuilder& b, float height, uint32_t seed);

  // Height of the plain banks' surface (without its small bumps) at a distance from the centre line.
  static float BankHeight(float absX);
};

}  // namespace art
