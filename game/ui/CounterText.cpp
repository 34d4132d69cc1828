#include "game/ui/CounterText.h"

#include <cmath>

namespace game {

std::string WholeNumberText(double value) {
  return std::to_string(static_cast<long long>(std::nearbyint(value)));
}

}  // namespace game
