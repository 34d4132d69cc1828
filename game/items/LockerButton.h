#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/items/TextAsset.h"

namespace game {

class Locker;

// On every category tab and item button of the locker panel.
class LockerButton : public eng::Component {
 public:
  TextAssetPtr textAsset;      // an item button's item; none on tabs
  eng::Handle<Locker> locker;  // found at start (or at the first click): the first locker, inactive ones too
  eng::Handle<eng::GameObject> onModelMark;  // an item button's mark, shown while the model has the item on

  void Start() override;
  // A tab: the locker shows the category of this tab's position among its siblings.
  void OpenSubMenu();
  // An item button: the locker's runner or vehicle tries the item on.
  void Apply();

 private:
  Locker* FindLocker();
};

}  // namespace game
