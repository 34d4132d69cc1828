#include "game/scenes/SceneSound.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "engine/core/World.h"
#include "engine/io/Assets.h"
#include "engine/services/KeyValueStore.h"
#include "game/ui/AudioManager.h"
#include "game/ui/SettingsManager.h"

namespace game {

namespace {

// The process's decoded sounds, shared by every session (clips are never changed once loaded), and those a
// SoundsAhead thread is still decoding.
struct SoundCache {
  std::mutex mutex;
  std::condition_variable decoded;
  std::map<std::string, eng::AudioClipPtr> clips;
  std::set<std::string> pending;
  bool musicLate = false;  // the music, while pending, comes late (SoundsAhead::Music::Late)
  bool silent = false;     // nothing is heard: clips are read as silence of their length
};

SoundCache& Cache() {
  static SoundCache cache;
  return cache;
}

eng::AudioClipPtr ReadSound(const std::string& file, bool silent, std::string* error) {
  const std::string path = eng::AssetPath("Audio/" + file);
  return silent ? eng::LoadSilentAudioClip(path, error) : eng::LoadAudioClip(path, error);
}

}  // namespace

void HearNothing() {
  SoundCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.silent = true;
}

eng::AudioClipPtr LoadSound(const std::string& file, std::string* error) {
  SoundCache& cache = Cache();
  std::unique_lock<std::mutex> lock(cache.mutex);
  cache.decoded.wait(lock, [&] { return !cache.pending.contains(file); });
  if (auto it = cache.clips.find(file); it != cache.clips.end()) return it->second;
  eng::AudioClipPtr clip = ReadSound(file, cache.silent, error);
  if (clip) cache.clips[file] = clip;
  return clip;
}

bool SoundReady(const std::string& file) {
  SoundCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return !cache.pending.contains(file);
}

std::vector<std::string> SoundFiles() {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(eng::AssetPath("Audio"), ec)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file(ec) && (ext == ".ogg" || ext == ".wav"))
      files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  // The music first: the longest to decode, and the first heard.
  if (auto it = std::find(files.begin(), files.end(), kMusic); it != files.end())
    std::rotate(files.begin(), it, it + 1);
  return files;
}

bool MusicComesLate() {
  SoundCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.musicLate && cache.pending.contains(kMusic);
}

SoundsAhead::SoundsAhead(std::vector<std::string> files, Music music, Decoder decode) {
  SoundCache& cache = Cache();
  bool silent = false;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    silent = cache.silent;
    cache.musicLate = music == Music::Late;
    for (auto it = files.begin(); it != files.end();)
      if (cache.clips.contains(*it) || !cache.pending.insert(*it).second)
        it = files.erase(it);
      else
        ++it;
  }
  if (files.empty()) return;
  if (!decode) decode = [silent](const std::string& file) { return ReadSound(file, silent, nullptr); };
  try {
    thread_ = std::thread([files, decode = std::move(decode)] {
      SoundCache& cache = Cache();
      for (const std::string& file : files) {
        // Decoded outside the lock; one that fails is left to LoadSound, which tries again and says why.
        eng::AudioClipPtr clip = decode(file);
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (clip) cache.clips[file] = std::move(clip);
        cache.pending.erase(file);
        cache.decoded.notify_all();
      }
    });
  } catch (const std::system_error&) {  // no thread to be had: LoadSound decodes each when asked
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (const std::string& file : files) cache.pending.erase(file);
  }
}

SoundsAhead::~SoundsAhead() {
  if (thread_.joinable()) thread_.join();
  SoundCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.musicLate = false;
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
  if (MusicComesLate()) {  // still being decoded: TakeLateMusic gives it to the source when it is
    auto* source = o->AddComponent<eng::AudioSource>();
    source->loop = true;
    source->volume = volume;
    source->playOnAwake = true;
    return o;
  }
  AddSound(o, kMusic, true, volume)->playOnAwake = true;
  return o;
}

void TakeLateMusic(eng::World& world) {
  eng::GameObject* o = world.Find(kBackgroundMusic);
  auto* source = o ? o->GetComponent<eng::AudioSource>() : nullptr;
  if (!source || source->clip() || !SoundReady(kMusic)) return;
  if (eng::AudioClipPtr clip = LoadSound(kMusic)) {
    source->SetClip(clip);
    source->Play();
    world.log.Info("Sound arrived: music.ogg");
  }
}

}  // namespace game
