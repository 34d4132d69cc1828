#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class Norrik;

// Plays the crash sound the moment the runner goes down during a run.
class DeathSound : public eng::Component {
 public:
  eng::Handle<Norrik> norrik;
  eng::Handle<eng::AudioSource> source;

  void Update() override;

 private:
  bool wasDead_ = true;
};

}  // namespace game
