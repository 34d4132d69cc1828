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
  // The name shows whole only near the centre of the list: fully within `nameFullWithin` of it, fading
  // out to nothing at `nameGoneAt` (canvas units), so the boxes peeking in at the screen's edges never
  // show a name cut by the edge.
  float nameFullWithin = 300.0f;
  float nameGoneAt = 400.0f;

  void LateUpdate() override;

 protected:
  void UpdateDisplayContent(ListBank& bank, int p) override;
};

}  // namespace game
