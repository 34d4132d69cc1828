// The stored outfit ("configuration"): any bytes give a record or none, and a record read back from
// what it writes is the same record.
#include <cstdint>
#include <string_view>

#include "game/items/LockerConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using game::LockerConfiguration;
  const auto c = LockerConfiguration::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!c) return 0;
  const auto again = LockerConfiguration::Parse(c->ToJson());
  if (!again || again->bodyMaterials != c->bodyMaterials || again->carMaterial != c->carMaterial ||
      again->planeMaterial != c->planeMaterial || again->tankMaterial != c->tankMaterial)
    __builtin_trap();
  for (const auto& m : c->bodyMaterials) LockerConfiguration::StripInstance(m);
  return 0;
}
