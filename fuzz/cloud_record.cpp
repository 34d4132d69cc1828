// The cloud record: any bytes are read or refused; a record read writes back to the same record.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "game/items/Sync.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto s = game::Sync::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!s) return 0;
  if (!std::isfinite(s->metric)) __builtin_trap();
  const auto again = game::Sync::Parse(s->ToJson());
  if (!again || again->items != s->items || again->metric != s->metric || again->gems != s->gems) __builtin_trap();
  return 0;
}
