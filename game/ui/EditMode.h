#pragma once
#include <vector>

#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "game/ui/CircularTimer.h"

namespace game {

// Keeps a dial's look refreshed every frame, even while it is paused or stopped.
class EditMode : public eng::Component {
 public:
  eng::Handle<CircularTimer> timer;
  void OnEnable() override;
  void Update() override;
};

}  // namespace game
