#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/AudioMix.h"

namespace plat {

// The sound mixer without a device: the game thread submits the voices that should sound, the audio
// thread pulls interleaved float frames. Clips play at their own rate, stepped to the output rate.
class AudioMixer {
 public:
  AudioMixer(int outputRate, int channels);

  // The full set of sources now. A new playSerial (or clip) restarts the voice from the start; sources
  // not in the list stop. Thread-safe against Mix.
  void Submit(const std::vector<eng::AudioVoice>& voices);
  // Writes `frames` frames of `channels` interleaved samples, the voices summed and clamped to [-1, 1].
  void Mix(float* out, int frames);
  // Seconds into the current clip of a source; -1 when it is not sounding (absent or finished).
  float PlaybackPosition(uint64_t sourceId) const;

  int OutputRate() const { return rate_; }
  int Channels() const { return channels_; }

 private:
  struct Voice {
    eng::AudioVoice source;
    double position = 0.0;  // in clip samples
    bool finished = false;
  };

  const int rate_;
  const int channels_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<Voice> next_;  // Submit builds here and swaps, so steady frames do not allocate
  std::vector<float> mono_;  // one callback's mix before it is spread over the channels
};

}  // namespace plat
