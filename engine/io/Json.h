#pragma once
#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

// A float as the double that prints in the float's shortest exact form (120.5, 0.16666667),
// so JSON written by the game never shows single-precision noise.
inline double JsonFloat(float f) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof(buf) - 1, f);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}

// Compact JSON text that never throws on stored bytes: sequences that are not UTF-8 print as U+FFFD.
template <class Json>
std::string DumpJson(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace eng
