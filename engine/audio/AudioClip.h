#pragma once
#include <memory>
#include <string>
#include <vector>

namespace eng {

// Decoded sound: mono float samples in [-1, 1].
struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;

  float Length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Reads a PCM WAV file (8/16-bit integer or 32-bit float, any channel count; mixed down to mono).
// Returns null and fills `error` on a missing or malformed file.
AudioClipPtr LoadWav(const std::string& path, std::string* error = nullptr);

// Reads an Ogg Vorbis file (any channel count; mixed down to mono), decoded whole. Null and `error` filled
// on a missing or unreadable file.
AudioClipPtr LoadOgg(const std::string& path, std::string* error = nullptr);

// The game's sounds: Ogg Vorbis or WAV, told apart by the file's first bytes.
AudioClipPtr LoadAudioClip(const std::string& path, std::string* error = nullptr);

// The same clip as LoadAudioClip gives, silent: its name, rate and length (the sample count decoding would
// give), every sample 0. For play where nothing is heard: an Ogg file's length is read from its stream, not
// decoded. Null and `error` filled when LoadAudioClip would fail.
AudioClipPtr LoadSilentAudioClip(const std::string& path, std::string* error = nullptr);

}  // namespace eng
