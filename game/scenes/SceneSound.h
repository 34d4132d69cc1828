#pragma once
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace eng {
class World;
}

namespace game {

class AudioManager;

// A sound of the assets' Audio folder, decoded once per process (scene reloads reuse it); null and
// `error` filled when the file is missing or unreadable.
eng::AudioClipPtr LoadSound(const std::string& file, std::string* error = nullptr);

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

// The music arrived after its object was made (the page downloads it after the menu's first frame): the
// object takes it and plays. Nothing when it has its music already or none is there yet.
void TakeLateMusic(eng::World& world);

}  // namespace game
