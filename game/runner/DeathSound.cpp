/*
 * Watches for the change to dead in a started run, so each death sounds once, also after a
 * continue.
 */
#include "game/runner/DeathSound.h"

#include "game/runner/Norrik.h"
#include "game/ui/AudioManager.h"

namespace game {

void DeathSound::Update() {
  const Norrik* n = norrik.get();
  if (!n) return;
  const bool down = n->runStarted && n->dead;
  if (down && !wasDead_)
    if (AudioManager* a = audioManager.get()) a->PlayDeathSound();
  wasDead_ = down;
}

}  // namespace game
