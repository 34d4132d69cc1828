#include "game/scenes/SceneSound.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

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

namespace {

// Sources made while their sound was not there yet (the page downloads the run's sounds after the menu's
// first frame), taken up by TakeLateSounds. Scenes of several sessions may be built at once, so locked.
struct PendingSound {
  eng::Handle<eng::AudioSource> source;
  std::string file;
};
std::mutex pendingMutex;
std::vector<PendingSound> pendingSounds;

}  // namespace

eng::AudioSource* AddSound(eng::GameObject* o, const std::string& file, bool loop, float volume) {
  auto* s = o->AddComponent<eng::AudioSource>();
  std::string error;
  if (eng::AudioClipPtr clip = LoadSound(file, &error)) {
    s->SetClip(clip);
  } else {
    o->world().log.Info("Sound missing: " + file + " (" + error + ")");
    std::lock_guard<std::mutex> lock(pendingMutex);
    std::erase_if(pendingSounds, [](const PendingSound& p) { return !p.source; });
    pendingSounds.push_back({s, file});
  }
  s->loop = loop;
  s->volume = volume;
  return s;
}

void LoadEffects(AudioManager& audio) {
  const auto take = [](eng::AudioClipPtr& clip, const char* file) {
    if (!clip) clip = LoadSound(file);
  };
  // One clip in each list; the manager draws among a list's entries with the game's random numbers, so an
  // entry is filled in where it stands and the count never changes.
  if (audio.jump.empty()) audio.jump.resize(1);
  for (eng::AudioClipPtr& clip : audio.jump) take(clip, "jump.ogg");
  if (audio.defaultDeath.empty()) audio.defaultDeath.resize(1);
  for (eng::AudioClipPtr& clip : audio.defaultDeath) take(clip, "death.ogg");
  take(audio.collect, "gem.ogg");
}

void TakeLateSounds(eng::World& world) {
  if (eng::GameObject* o = world.Find("AudioManager"))
    if (auto* audio = o->GetComponent<AudioManager>()) LoadEffects(*audio);
  std::vector<PendingSound> now;
  {
    std::lock_guard<std::mutex> lock(pendingMutex);
    const auto mine = [&world](const PendingSound& p) {
      return p.source && &p.source->gameObject()->world() == &world;
    };
    std::copy_if(pendingSounds.begin(), pendingSounds.end(), std::back_inserter(now), mine);
    std::erase_if(pendingSounds, mine);
  }
  std::vector<PendingSound> still;
  for (PendingSound& p : now) {
    if (p.source->clip()) continue;
    if (eng::AudioClipPtr clip = LoadSound(p.file)) {
      p.source->SetClip(clip);
      world.log.Info("Sound arrived: " + p.file);
    } else {
      still.push_back(std::move(p));
    }
  }
  std::lock_guard<std::mutex> lock(pendingMutex);
  pendingSounds.insert(pendingSounds.end(), still.begin(), still.end());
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
