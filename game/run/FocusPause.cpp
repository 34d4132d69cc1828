#include "game/run/FocusPause.h"

#include "game/run/GameManager.h"
#include "game/runner/Norrik.h"
#include "game/ui/CircularTimer.h"

namespace game {

void FocusPause::OnApplicationFocus(bool focused) {
  const bool was = away();
  unfocused_ = !focused;
  Changed(was);
}

void FocusPause::OnApplicationPause(bool paused) {
  const bool was = away();
  hidden_ = paused;
  Changed(was);
}

void FocusPause::Changed(bool wasAway) {
  if (away() && !wasAway) PauseRun();
  if (away()) HoldDial();
  // Coming back, the dial is let go at the end of the frame: this frame's real time (in a browser, all
  // the time the tab was hidden) has already passed it by.
}

void FocusPause::PauseRun() {
  GameManager* gm = gameManager.get();
  if (gm && gm->Resuming()) {
    gm->Stop();
    if (Norrik* n = norrik.get()) n->PauseSources();  // the resume button had let them go
  } else if (eng::Button* b = pauseButton.get(); b && b->isActiveAndEnabled() && b->interactable) {
    b->Click();  // a run is on: the player's own pause, with all the button does
  }
}

void FocusPause::HoldDial() {
  CircularTimer* dial = continueDial.get();
  if (!dial || dial->isPaused) return;
  dial->PauseTimer();
  dialHeld_ = true;
}

void FocusPause::LateUpdate() {
  if (away()) {
    HoldDial();  // the offer may come up while away: a death has three seconds to go before it shows
  } else if (dialHeld_) {
    dialHeld_ = false;
    if (CircularTimer* dial = continueDial.get()) dial->StartTimer();
  }
}

}  // namespace game
