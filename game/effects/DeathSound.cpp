/*
 * Compares the runner's state with the previous frame's, so one fall plays the sound once.
 */
#include "game/effects/DeathSound.h"

#include "game/runner/Norrik.h"

namespace game {

void DeathSound::Update() {
  const Norrik* n = norrik.get();
  if (!n) return;
  const bool down = n->runStarted && n->dead;
  if (down && !wasDead_)
    if (eng::AudioSource* s = source.get()) s->Play();
  wasDead_ = down;
}

}  // namespace game
