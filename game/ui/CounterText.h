#pragma once
#include <string>

namespace game {

// A value rounded to a whole number, halves to even, as plain decimal text ("1234567").
std::string WholeNumberText(double value);

}  // namespace game
