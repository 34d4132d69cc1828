/*
 * Keeps a sound's playback state as flags, a serial and unscaled clock times; whether a one-shot
 * has ended is worked out from the clock when asked.
 */
#include "engine/audio/AudioSource.h"

#include <atomic>

#include "engine/core/World.h"

namespace eng {

uint64_t AudioSource::NextId() {
  static std::atomic<uint64_t> next{1};  // sessions on several threads number their sources apart
  return next++;
}

void AudioSource::Awake() {
  if (playOnAwake && clip_) Play();
}

void AudioSource::SetClip(AudioClipPtr clip) {
  // Asked before the swap, since isPlaying() measures against the current clip's length.
  const bool wasPlaying = isPlaying();
  clip_ = std::move(clip);
  if (wasPlaying) Play();
}

void AudioSource::Play() {
  if (!gameObject()) return;
  playing_ = true;
  paused_ = false;
  startedAt_ = world().time.unscaledTime;
  ++serial_;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
}

void AudioSource::Pause() {
  if (!playing_ || paused_) return;
  paused_ = true;
  pausedAt_ = world().time.unscaledTime;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  // Leaves the pause out of the elapsed time: started at 10, paused at 12, resumed at 15 gives 13,
  // so 2 seconds count as played.
  startedAt_ += world().time.unscaledTime - pausedAt_;
}

bool AudioSource::isPlaying() const {
  if (!playing_ || !clip_) return false;
  if (loop || paused_) return true;
  return world().time.unscaledTime - startedAt_ < clip_->Length();
}

}  // namespace eng
