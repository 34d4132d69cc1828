#include "game/scenes/SceneSound.h"

#include <map>
#include <mutex>

#include "engine/core/World.h"
#include "engine/io/Assets.h"
#include "engine/services/KeyValueStore.h"
#include "game/ui/AudioManager.h"
#include "game/ui/SettingsManager.h"

namespace game {

eng::AudioClipPtr LoadSound(const std::string& file, std::string* error) {
  // Shared by every session of the process (clips are never changed once loaded), so locked.
  static std::mutex mutex;
  static std::map<std::string, eng::AudioClipPtr> cache;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = cache.find(file); it != cache.end()) return it->second;
  eng::AudioClipPtr clip = eng::LoadAudioClip(eng::AssetPath("Audio/" + file), error);
  if (clip) cache[file] = clip;
  return clip;
}

eng::AudioSource* AddSound(eng::GameObject* o, const std::string& file, bool loop, float volume) {
  auto* s = o->AddComponent<eng::AudioSource>();
  std::string error;
  if (eng::AudioClipPtr clip = LoadSound(file, &error))
    s->SetClip(clip);
  else
    o->world().log.Info("Sound missing: " + file + " (" + error + ")");
  s->loop = loop;
  s->volume = volume;
  return s;
}

eng::GameObject* BuildBackgroundMusic(eng::World& world) {
  eng::GameObject* o = world.CreateObject(kBackgroundMusic);
  // Half volume is "on". The stored choice holds from the first sample: the settings manager, which
  // applies it later, only comes with the game scene.
  const float volume =
      world.prefs().GetInt(SettingsManager::MusicKey, 1) > 0 ? SettingsManager::MusicOnVolume : 0.0f;
  AddSound(o, "music.ogg", true, volume)->playOnAwake = true;
  return o;
}

void TakeLateMusic(eng::World& world) {
  eng::GameObject* o = world.Find(kBackgroundMusic);
  auto* source = o ? o->GetComponent<eng::AudioSource>() : nullptr;
  if (!source || source->clip()) return;
  if (eng::AudioClipPtr clip = LoadSound("music.ogg")) {
    source->SetClip(clip);
    source->Play();
    world.log.Info("Sound arrived: music.ogg");
  }
}

}  // namespace game
