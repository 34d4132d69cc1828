#include "game/ui/AudioManager.h"

#include "engine/core/World.h"

namespace game {

void AudioManager::PlaySound(const eng::AudioClipPtr& clip) {
  eng::AudioSource* s = soundsAudioSource.get();
  if (!s || !clip) return;
  if (s->clip() != clip) {
    s->Stop();  // else the new clip would start once on its own and once more here
    s->SetClip(clip);
  }
  s->Play();  // restarts, also when the clip is the one already playing
}

void AudioManager::PlayRandom(const std::vector<eng::AudioClipPtr>& clips) {
  if (clips.empty()) return;
  PlaySound(clips[size_t(world().random.Range(0, int(clips.size())))]);
}

void AudioManager::PlayJump() {
  PlayRandom(jump);
}

void AudioManager::PlayHighJump() {
  if (jump.size() > 1) PlaySound(jump[1]);
}

void AudioManager::PlayCoco() {
  PlaySound(collect);
}

void AudioManager::PlayDeathSound() {
  if (defaultDeath.empty()) return;
  const eng::AudioClipPtr& clip = defaultDeath[size_t(world().random.Range(0, int(defaultDeath.size())))];
  world().log.Debug("played death sound " + (clip ? clip->name : std::string()));
  PlaySound(clip);
}

void AudioManager::PlayCurseTank() {
  if (!curse.empty()) PlaySound(curse[0]);
}

}  // namespace game
