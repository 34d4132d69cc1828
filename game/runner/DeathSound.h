#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class Norrik;
class AudioManager;

// Plays the crash sound (through the audio manager) the moment the runner goes down during a run.
class DeathSound : public eng::Component {
 public:
  eng::Handle<Norrik> norrik;
  eng::Handle<AudioManager> audioManager;

  void Update() override;

 private:
  bool wasDead_ = true;
};

}  // namespace game
