#pragma once
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "game/items/TextAsset.h"

namespace game {

class ItemShop;
class Locker;

// A deal button of the item shop: a click previews the item, or, when the player owns it already,
// opens the locker on the item's category and scrolls the locker's row to it.
class ShopButton : public eng::Component {
 public:
  TextAssetPtr textAsset;  // set by the shop when it makes the button
  eng::Handle<ItemShop> itemShop;
  eng::Handle<eng::Button> BACK;  // leaves the shop panel
  eng::Handle<Locker> locker;
  eng::Handle<eng::Button> lockerEnableFromMenu;      // opens the locker panel
  eng::Handle<eng::Button> button2;                   // opens the shop's preview view
  eng::Handle<eng::GameObject> categoryButtonsPanel;  // child i: the tab of category i
  eng::Handle<eng::GameObject>
      subcategoryButtonsPanel;  // the locker's item buttons; child 0 shows the picture

  static constexpr int kRowStart = 190;  // local x of the locker's row with its first button in place
  static constexpr int kRowStep = 280;   // width of one locker item button

  // Category index of the item (0 .. 6) from its first part name; -1 when that names no category.
  int TextAssetToButton() const;
  void OnClick();
  // Moves the locker's row so the button showing this item's picture comes into place.
  void UpdatePosition();
};

}  // namespace game
