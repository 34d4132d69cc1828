#pragma once
#include "engine/core/Component.h"

namespace game {

// A button of the locker's and shop's item lists.
class ShopButton : public eng::Component {
 public:
  // Scrolls the content of the enclosing scroll view just enough to bring this button into view.
  void UpdatePosition();
};

}  // namespace game
