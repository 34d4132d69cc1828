#pragma once
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace eng {
class World;
}

namespace game {

class AudioManager;

// The looping music's file in the Audio folder.
inline constexpr const char* kMusic = "music.ogg";

// For the rest of the process nothing is heard (headless play, a replay verified): every sound loaded from
// now on is read as silence of its length (eng::LoadSilentAudioClip), which is all the rules see of it.
void HearNothing();

// A sound of the assets' Audio folder, decoded once per process (scene reloads reuse it); null and
// `error` filled when the file is missing or unreadable. One a SoundsAhead thread is decoding is waited for.
eng::AudioClipPtr LoadSound(const std::string& file, std::string* error = nullptr);

// Whether LoadSound of `file` would return without waiting for a SoundsAhead thread.
bool SoundReady(const std::string& file);
// Whether the music is being decoded by a SoundsAhead thread that lets it come late.
bool MusicComesLate();

// Every sound file of the Audio folder, the music first.
std::vector<std::string> SoundFiles();

// Decodes sounds of the Audio folder on a thread of its own, in the order given, into the cache LoadSound
// reads: at the launch, so neither the first frame nor the game scene's build decodes them. The music is
// given to its source when it is ready (TakeLateMusic). The destructor waits for the thread.
class SoundsAhead {
 public:
  // How a file of the Audio folder is decoded; null when it cannot be (LoadSound then tries again and says
  // why). By default eng::LoadAudioClip.
  using Decoder = std::function<eng::AudioClipPtr(const std::string& file)>;
  // What a scene building the music's source does while the music is still being decoded: waits for it
  // (headless play, where every frame must come out the same whatever the threads do), or makes the source
  // silent for TakeLateMusic to fill (the window, whose first frames need no music).
  enum class Music { Waited, Late };
  explicit SoundsAhead(std::vector<std::string> files, Music music = Music::Waited, Decoder decode = nullptr);
  ~SoundsAhead();
  SoundsAhead(const SoundsAhead&) = delete;
  SoundsAhead& operator=(const SoundsAhead&) = delete;

 private:
  std::thread thread_;
};

// An audio source on `o` with that sound; a missing file leaves it silent and says so in the log.
eng::AudioSource* AddSound(eng::GameObject* o, const std::string& file, bool loop, float volume);

// The looping music on its own object "Background Music"; its volume is the music setting's.
eng::GameObject* BuildBackgroundMusic(eng::World& world);

// The runner's effects the audio manager plays (jump, death, gem), each taken when its file is there and
// left empty, silent, when not.
void LoadEffects(AudioManager& audio);

// The run's sounds arrived after the scene was made (the page downloads them after the menu's first frame):
// every source AddSound made without its sound, and the audio manager's effects, take theirs. Nothing for
// those that have theirs or whose file is still not there. (The music: TakeLateMusic.)
void TakeLateSounds(eng::World& world);

// The music arrived after its object was made (the page downloads it after the menu's first frame, the
// desktop decodes it beside the first frames): the object takes it and plays. Nothing when it has its music already or none is there yet.
void TakeLateMusic(eng::World& world);

}  // namespace game
