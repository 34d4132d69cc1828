#pragma once
#include "engine/core/Component.h"

namespace game {

// On the root of every popup: closing a popup (deactivating its root) removes it for good, so each message
// makes a fresh popup and none is reused.
class GenericPopup : public eng::Component {
 public:
  void OnDisable() override { Destroy(); }
  void Destroy();  // destroys the popup's object (at the end of the frame)
};

}  // namespace game
