// The cloud record of progress (the saved game): any bytes give a record or none, a record's best distance
// is one a run can reach, and a record read back from what it writes is the same record (what is restored
// is what was saved).
#include <cstdint>
#include <string_view>

#include "game/items/Sync.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto s = game::Sync::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!s) return 0;
  if (!(s->metric >= 0.0f && s->metric <= game::Sync::kMaxMetric)) __builtin_trap();
  const auto again = game::Sync::Parse(s->ToJson());
  if (!again || again->items != s->items || again->metric != s->metric || again->gems != s->gems)
    __builtin_trap();
  return 0;
}
