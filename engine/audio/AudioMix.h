#pragma once
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

// One playing (or paused) source as the mixer sees it, gathered each frame.
struct AudioVoice {
  uint64_t sourceId = 0;    // stable per source
  uint64_t playSerial = 0;  // changes on every Play() or clip change: the mixer restarts the voice
  AudioClipPtr clip;
  float volume = 1.0f;  // 0..1, already multiplied by any master volume
  bool loop = false;
  bool paused = false;
};

// Implemented by the platform backend; Submit is called once a frame on the main thread.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual bool IsOpen() const = 0;
  // The full set of sources that should sound now. Voices absent from the list stop.
  virtual void Submit(const std::vector<AudioVoice>& voices) = 0;
  // Seconds into the clip of a source's current voice (for tests and a finished check); -1 if not playing.
  virtual float PlaybackPosition(uint64_t sourceId) const = 0;
};

}  // namespace eng
