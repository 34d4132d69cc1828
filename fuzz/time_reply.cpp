// The time service's reply body: any bytes read as a number, and quotes around the body change nothing.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/items/TimeReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::optional<double> plain = game::ReadTimeReply(body);
  const std::optional<double> quoted = game::ReadTimeReply("\"" + std::string(body) + "\"");
  if (plain != quoted) __builtin_trap();
  if (plain && std::isnan(*plain)) __builtin_trap();  // a time is a number, never NaN
  return 0;
}
