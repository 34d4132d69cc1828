#pragma once
#include <string>

#include "engine/core/Component.h"

namespace game {

class ListBank;

// One box of a circular list. The list moves the box and hands it a content position; the box shows
// whatever that position stands for.
class ListBox : public eng::Component {
 public:
  int contentPosition() const { return position_; }
  // Called by the list when the box takes position `p` of `bank` (or that position's content changed).
  void Show(ListBank& bank, int p);

 protected:
  virtual void UpdateDisplayContent(ListBank& bank, int p) = 0;

 private:
  int position_ = -1;
};

}  // namespace game
