// A catalogue item file: any bytes give an item with its checked members, or none with a reason.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/items/Item.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto item = game::Item::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!item) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  if (item->partName.empty() || item->importance < 0) __builtin_trap();
  return 0;
}
