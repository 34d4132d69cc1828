#pragma once
#include <charconv>
#include <cstdlib>

namespace eng {

// A float as the double that prints in the float's shortest exact form (120.5, 0.16666667),
// so JSON written by the game never shows single-precision noise.
inline double JsonFloat(float f) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof(buf) - 1, f);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}

}  // namespace eng
