#pragma once
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "game/ui/ListBox.h"

namespace game {

class ItemShop;
class Locker;

// A box of the shop's circular list: the picture of the deal it stands for on its rarity background,
// and its name.
class DealBox : public ListBox {
 public:
  eng::Handle<eng::Image> image;  // its parent's image is the rarity background
  eng::Handle<eng::Text> name;
  eng::Handle<ItemShop> shop;
  eng::Handle<Locker> locker;

 protected:
  void UpdateDisplayContent(ListBank& bank, int p) override;
};

}  // namespace game
