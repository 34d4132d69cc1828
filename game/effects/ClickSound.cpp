/*
 * Buttons present at start each get a listener holding its own copy of the handle, resolved anew
 * at every click.
 */
#include "game/effects/ClickSound.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"

namespace game {

void ClickSound::Start() {
  eng::Handle<eng::AudioSource> s = source;
  for (eng::Button* b : gameObject()->GetComponentsInChildren<eng::Button>(true))
    b->AddListener([s] {
      if (eng::AudioSource* a = s.get()) a->Play();
    });
}

}  // namespace game
