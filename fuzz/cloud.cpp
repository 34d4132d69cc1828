// The cloud record: any bytes a synced folder hands back read as a record or as none, never a throw,
// and a record read writes back as the same record.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "game/items/Sync.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto record = game::Sync::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!record) return 0;
  if (!std::isfinite(record->metric)) __builtin_trap();
  const auto again = game::Sync::Parse(record->ToJson());
  if (!again || again->items != record->items || again->metric != record->metric || again->gems != record->gems)
    __builtin_trap();
  return 0;
}
