#pragma once
#include <string>

#include "game/art/ModelNode.h"

namespace art {

// Things to pick up, centred on their origin (they float), facing +z, under 200 triangles each
// (tokens under 400).
//
// Gem, coin and heart share one layout: root -> child 0 "Mundo" (the part that spins about y) ->
// mesh nodes. The game reads the first two grandchildren of a gem for its transparency switch.
//   "Diamond" -> "Mundo" -> 0 "Crystal" ("Gem"), 1 "Shine" ("GemShine"), 2 "Sparkle" ("GemShine")
//   "Coin"    -> "Mundo" -> 0 "Disc" ("Gold"), 1 "Emblem" ("Gold")
//   "Heart"   -> "Mundo" -> 0 "HeartBody" ("HeartRed"), 1 "Shine" ("GemShine")
// The root names carry the substrings the game's rules look for ("Dia", "Heart").
//
// Power-up tokens, each about 0.7 tall over a glowing ring at y -0.33:
//   root -> 0 "Mundo" -> 0 the token mesh ("Painted"); root -> 1 "Glow" ("TokenGlow", does not spin).
//   Token("key")    "KeyToken":    a golden car key with a remote fob      (car)
//   Token("hat")    "HatToken":    an aviator cap with goggles              (plane)
//   Token("bullet") "BulletToken": a big brass shell                        (tank)
class CollectibleArt {
 public:
  static ModelNode Gem();    // 0.5 across, 0.36 tall
  static ModelNode Coin();   // 0.5 across, 0.08 thick, face towards +z
  static ModelNode Heart();  // 0.5 wide, 0.45 tall, 0.2 thick
  // kind "key", "hat" or "bullet"; anything else gives the key.
  static ModelNode Token(const std::string& kind);
};

}  // namespace art
