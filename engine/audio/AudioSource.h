#pragma once
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace eng {

// Playback state of one sound; the platform mixer plays what the engine gathers each frame.
class AudioSource : public Component {
 public:
  float volume = 1.0f;  // 0..1
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;

  const AudioClipPtr& clip() const { return clip_; }
  // A new clip restarts the source with it if it was playing, cutting off the old one.
  void SetClip(AudioClipPtr clip);
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Playing and not finished (a one-shot ends after its clip's length of real time).
  bool isPlaying() const;
  bool paused() const { return paused_; }
  uint64_t playSerial() const { return serial_; }
  uint64_t sourceId() const { return id_; }

  void Awake() override;
  void OnDisable() override { Stop(); }

 private:
  AudioClipPtr clip_;
  bool playing_ = false;
  bool paused_ = false;
  double startedAt_ = 0;  // real seconds, shifted by pauses
  double pausedAt_ = 0;
  uint64_t serial_ = 0;
  uint64_t id_ = NextId();
  static uint64_t NextId();
};

}  // namespace eng
