/*
 * Passes one command to each dial in the list and names it on a label, skipping handles that are
 * empty.
 */
#include "game/ui/GameManager2.h"

namespace game {

namespace {
void SetLabel(const eng::Handle<eng::Text>& text, const char* label) {
  if (eng::Text* t = text.get()) t->text = label;
}
}  // namespace

void GameManager2::StartTimer() {
  SetLabel(text, "Start");
  for (const auto& dial : circularTimers)
    if (CircularTimer* d = dial.get()) d->StartTimer();
}

void GameManager2::PauseTimer() {
  SetLabel(text, "Pause");
  for (const auto& dial : circularTimers)
    if (CircularTimer* d = dial.get()) d->PauseTimer();
}

// Unlike a pause, this also sets each dial's time back to zero and resets its arc.
void GameManager2::StopTimer() {
  SetLabel(text, "Stop");
  for (const auto& dial : circularTimers)
    if (CircularTimer* d = dial.get()) d->StopTimer();
}

// Changes the label alone; no dial is touched.
void GameManager2::DidFinishedTimer() {
  SetLabel(text, "Finished");
}

}  // namespace game
