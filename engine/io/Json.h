#pragma once
#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace eng {

// The deepest nesting of arrays and objects accepted in JSON that comes from outside the program (cloud
// files, saved games, catalogue items, materials, web replies). Every record the game reads is a few levels
// deep; a file nested thousands deep would only exhaust the stack of a recursive reader or writer.
constexpr int kJsonDepthLimit = 64;

// Whether no array or object in `text` is nested deeper than `limit`, by one pass over the bytes (brackets
// inside strings do not count). Cheap enough to run before every parse; the text need not be valid JSON.
inline bool JsonDepthWithin(std::string_view text, int limit = kJsonDepthLimit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

// Parses JSON from outside: text nested past the depth limit, or not JSON, gives a discarded value and
// never throws.
template <class Json = nlohmann::json>
Json ParseOutsideJson(std::string_view text) {
  if (!JsonDepthWithin(text)) return Json(Json::value_t::discarded);
  return Json::parse(text.begin(), text.end(), nullptr, false);
}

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
