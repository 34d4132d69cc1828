/*
 * Holds the key table that input and hints share.
 */
#include "game/runner/MoveKeys.h"

#include <array>

namespace game {

const std::vector<std::string>& BoundKeys(RunnerKey command) {
  // Rows follow the RunnerKey values; the first key in each is the one named on screen.
  static const std::array<std::vector<std::string>, 4> kKeys = {{
      {"Left", "A"},
      {"Right", "D"},
      {"Up", "W", "Space"},
      {"Down", "S"},
  }};
  return kKeys[size_t(command)];
}

std::string BoundKeyName(RunnerKey command) {
  const std::vector<std::string>& keys = BoundKeys(command);
  return keys.empty() ? std::string() : keys.front();
}

}  // namespace game
