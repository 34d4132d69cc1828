#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

// Reopens the item shop after a scene load when the "OpenShop" flag asks for it.
class ShopTriggerListener : public eng::Component {
 public:
  eng::Handle<eng::Button> button;  // the control that opens the shop

  void Start() override;
};

}  // namespace game
