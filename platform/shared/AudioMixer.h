#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/AudioMix.h"

namespace plat {

// The sound mixer without a device: the game thread submits the voices that should sound, the audio
// thread pulls interleaved float frames. Clips play at their own rate, stepped to the output rate.
// Gain staging: each voice at its own volume; at most kMaxVoicesPerClip voices of one clip sound at
// once (a new one fades the oldest out over kStealSeconds); the sum goes through a peak limiter
// that holds it at or below kLimit (instant attack, kReleaseSeconds release), so a burst of pickups
// is made quieter for a moment instead of clipping.
class AudioMixer {
 public:
  static constexpr int kMaxVoicesPerClip = 2;
  static constexpr float kStealSeconds = 0.005f;
  static constexpr float kLimit = 0.89f;  // -1 dBFS
  static constexpr float kReleaseSeconds = 0.15f;

  AudioMixer(int outputRate, int channels);

  // The full set of sources now. A new playSerial (or clip) restarts the voice from the start; sources
  // not in the list stop. Thread-safe against Mix.
  void Submit(const std::vector<eng::AudioVoice>& voices);
  // Writes `frames` frames of `channels` interleaved samples: the voices summed, then limited.
  void Mix(float* out, int frames);
  // The player's overall volume, 0 to 1, applied to the sum before the limiter. Thread-safe against Mix.
  void SetMasterGain(float gain);
  // Seconds into the current clip of a source; -1 when it is not sounding (absent or finished).
  float PlaybackPosition(uint64_t sourceId) const;

  int OutputRate() const { return rate_; }
  int Channels() const { return channels_; }

 private:
  struct Voice {
    eng::AudioVoice source;
    double position = 0.0;  // in clip samples
    bool finished = false;
    bool stolen = false;  // fading out to make room for newer voices of its clip
    float fade = 1.0f;    // gain of the steal fade
  };
  void StealOldVoices();
  float Limit(float sample);

  const int rate_;
  const int channels_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<Voice> next_;  // Submit builds here and swaps, so steady frames do not allocate
  std::vector<float> mono_;  // one callback's mix before it is spread over the channels
  std::atomic<float> master_{1.0f};
  float envelope_ = 0.0f;  // the limiter's peak follower, audio thread only
  float release_;          // per-sample decay of the envelope
  float stealStep_;        // per-sample fall of a stolen voice's gain
};

}  // namespace plat
