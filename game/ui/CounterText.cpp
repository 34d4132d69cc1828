#include "game/ui/CounterText.h"

#include <cmath>
#include <limits>

namespace game {

std::string WholeNumberText(double value) {
  // Whatever the value, the text is a number: NaN shows 0, and values past what a long long holds show
  // its limits rather than whatever the conversion would make of them.
  const double r = std::nearbyint(value);
  if (std::isnan(r)) return "0";
  if (r >= 9.2233720368547758e18) return std::to_string(std::numeric_limits<long long>::max());
  if (r <= -9.2233720368547758e18) return std::to_string(std::numeric_limits<long long>::min());
  return std::to_string(static_cast<long long>(r));
}

}  // namespace game
