/*
 * Stores the position before drawing, so contentPosition() is already current inside
 * UpdateDisplayContent.
 */
#include "game/ui/ListBox.h"

#include "game/ui/ListBank.h"

namespace game {

void ListBox::Show(ListBank& bank, int p) {
  position_ = p;
  UpdateDisplayContent(bank, p);
}

}  // namespace game
