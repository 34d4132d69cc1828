// The cloud record: any bytes a synced folder hands back read as a record or as none, never a throw,
// and a record read writes back as one.
#include <cstdint>
#include <string_view>

#include "game/items/Sync.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto record = game::Sync::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!record) return 0;
  if (!game::Sync::Parse(record->ToJson())) __builtin_trap();
  return 0;
}
