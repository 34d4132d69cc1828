#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

// Gives every button under its object a click sound.
class ClickSound : public eng::Component {
 public:
  eng::Handle<eng::AudioSource> source;
  void Start() override;
};

}  // namespace game
