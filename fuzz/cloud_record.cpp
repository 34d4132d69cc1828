// The cloud record of progress: any bytes give a record or none, and a record read back from what it
// writes is the same record (what is restored is what was saved).
#include <cstdint>
#include <string_view>

#include "game/items/Sync.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto s = game::Sync::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!s) return 0;
  const auto again = game::Sync::Parse(s->ToJson());
  if (!again || again->items != s->items || again->metric != s->metric || again->gems != s->gems) __builtin_trap();
  return 0;
}
