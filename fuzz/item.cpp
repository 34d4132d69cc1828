// A catalogue item's text: any bytes give an item or a reason, and an item has what the shop relies on.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/items/Item.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  const auto item = game::Item::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &why);
  if (!item && why.empty()) __builtin_trap();
  if (item && (item->partName.empty() || item->importance < 0)) __builtin_trap();
  if (item) item->Category();
  return 0;
}
