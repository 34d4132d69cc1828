#pragma once
#include "game/ui/ListBank.h"

namespace game {

// A fixed bank of the numbers 1 to 10, kept for lists that only need placeholders.
class BANK : public ListBank {
 public:
  int GetListLength() override { return 10; }
  std::string GetListContent(int i) override;
  int GetIndex(int) override { return -1; }
};

}  // namespace game
