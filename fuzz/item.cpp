// A catalogue item and a shop material: any bytes are read or refused; what is read can be shown.
#include <cstdint>
#include <string_view>

#include "game/items/Item.h"
#include "game/items/ShopMaterials.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  if (const auto item = game::Item::Parse(text, &why)) {
    if (item->partName.empty() || item->importance < 0) __builtin_trap();
    (void)item->Category();
  } else if (why.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  if (const auto m = game::ShopMaterials::Parse("Fuzz", text))
    for (int c = 0; c < 4; ++c)
      if (!(m->color[c] >= 0.0f && m->color[c] <= 1.0f)) __builtin_trap();
  return 0;
}
