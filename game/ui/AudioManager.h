#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

// The scene object whose audio source plays the music; the settings and the advertisements find it by name.
inline constexpr const char* kBackgroundMusic = "Background Music";

// Plays the game's sound effects through one audio source: each new effect cuts off the last.
class AudioManager : public eng::Component {
 public:
  // Scene-set.
  eng::Handle<eng::AudioSource> soundsAudioSource;
  std::vector<eng::AudioClipPtr> jump;
  std::vector<eng::AudioClipPtr> defaultDeath;
  std::vector<eng::AudioClipPtr> curse;
  eng::AudioClipPtr collect;
  eng::AudioClipPtr rockDeath;  // kept for the scene; no rule plays it

  void PlaySound(const eng::AudioClipPtr& clip);  // from the start, cutting off what was playing
  void PlayJump();                                // a random entry of `jump`
  void PlayHighJump();                            // jump[1]
  void PlayCoco();                                // collect
  void PlayDeathSound();                          // a random entry of `defaultDeath`
  void PlayCurseTank();                           // curse[0]

 private:
  void PlayRandom(const std::vector<eng::AudioClipPtr>& clips);
};

}  // namespace game
