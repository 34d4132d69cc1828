#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class CircularTimer;
class GameManager;
class Norrik;

// Keeps the game from going on while nobody can see it: when the window loses its focus or is hidden or
// minimised, or the browser's tab is hidden (the platforms raise the application focus and pause events),
// a run goes to the pause panel as its pause button would take it, and the player resumes it through the
// countdown; a countdown under way is taken back to the pause panel. The continue offer's dial holds
// while the game is away and goes on from where it stood once the game is back.
class FocusPause : public eng::Component {
 public:
  // Scene-set.
  eng::Handle<GameManager> gameManager;
  eng::Handle<Norrik> norrik;
  eng::Handle<eng::Button> pauseButton;
  eng::Handle<CircularTimer> continueDial;

  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;
  void LateUpdate() override;

  bool away() const { return unfocused_ || hidden_; }

 private:
  void Changed(bool wasAway);
  void PauseRun();
  void HoldDial();

  bool unfocused_ = false, hidden_ = false;
  bool dialHeld_ = false;  // the dial was running when it was held
};

}  // namespace game
