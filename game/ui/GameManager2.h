#pragma once
#include <vector>

#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "game/ui/CircularTimer.h"

namespace game {

// Drives a set of dials from buttons.
class GameManager2 : public eng::Component {
 public:
  std::vector<eng::Handle<CircularTimer>> circularTimers;
  eng::Handle<eng::Text> text;
  void StartTimer();
  void PauseTimer();
  void StopTimer();
  void DidFinishedTimer();
};

}  // namespace game
