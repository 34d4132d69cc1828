// The stored outfit: any bytes are read or refused; a record read writes back to the same record.
#include <cstdint>
#include <string_view>

#include "game/items/LockerConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto c = game::LockerConfiguration::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!c) return 0;
  const auto again = game::LockerConfiguration::Parse(c->ToJson());
  if (!again || again->bodyMaterials != c->bodyMaterials || again->carMaterial != c->carMaterial ||
      again->planeMaterial != c->planeMaterial || again->tankMaterial != c->tankMaterial)
    __builtin_trap();
  (void)game::LockerConfiguration::StripInstance(c->carMaterial);
  return 0;
}
