/*
 * Turns indices 0 to 9 into the texts "1" to "10".
 */
#include "game/items/BANK.h"

namespace game {

std::string BANK::GetListContent(int i) {
  if (i < 0 || i >= 10) return "";
  return std::to_string(i + 1);
}

}  // namespace game
