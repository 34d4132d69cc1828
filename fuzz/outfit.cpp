// The stored outfit: any bytes read as an outfit or as none, and what is read writes back the same.
#include <cstdint>
#include <string_view>

#include "game/items/LockerConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto outfit = game::LockerConfiguration::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!outfit) return 0;
  const auto again = game::LockerConfiguration::Parse(outfit->ToJson());
  if (!again || again->ToJson() != outfit->ToJson()) __builtin_trap();
  return 0;
}
