// The time service's reply: any body of any length reads as a number (NaN and infinities included).
#include <cstdint>
#include <string_view>

#include "game/items/TimeReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const double seconds = game::ReadTimeReply(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)seconds;
  return 0;
}
