/*
 * Turns the voices given to Submit into one limited mono signal that Mix copies to each channel.
 * Submit carries playback state over by source id and Mix advances it, so both hold mutex_ while
 * they touch voices_. The order in Mix is steal, sum, master gain, limiter, so the limiter sees
 * the level that is really output.
 */
#include "platform/shared/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace plat {

// At 48000 Hz the steal fade lasts 240 samples, so stealStep_ is 1/240. The envelope falls to
// about 37% within kReleaseSeconds.
AudioMixer::AudioMixer(int outputRate, int channels)
    : rate_(std::max(outputRate, 1)),
      channels_(std::max(channels, 1)),
      release_(std::exp(-1.0f / (kReleaseSeconds * float(rate_)))),
      stealStep_(1.0f / std::max(kStealSeconds * float(rate_), 1.0f)) {
  voices_.reserve(32);
  next_.reserve(32);
  mono_.resize(4096);
}

void AudioMixer::Submit(const std::vector<eng::AudioVoice>& voices) {
  std::lock_guard lock(mutex_);
  next_.clear();
  for (const eng::AudioVoice& v : voices) {
    Voice voice;
    voice.source = v;
    auto old = std::find_if(voices_.begin(), voices_.end(),
                            [&](const Voice& o) { return o.source.sourceId == v.sourceId; });
    // A changed serial or clip leaves the new Voice at its defaults: position 0, not stolen, full
    // fade.
    if (old != voices_.end() && old->source.playSerial == v.playSerial && old->source.clip == v.clip) {
      voice.position = old->position;
      voice.finished = old->finished;
      voice.stolen = old->stolen;
      voice.fade = old->fade;
    }
    next_.push_back(std::move(voice));
  }
  // The swap hands the dropped voices' clips back to this thread, so the audio thread never frees them.
  voices_.swap(next_);
}

// A voice with kMaxVoicesPerClip newer voices of its clip sounding is faded out.
void AudioMixer::StealOldVoices() {
  for (Voice& v : voices_) {
    if (v.finished || v.stolen || v.source.paused || !v.source.clip) continue;
    // Position stands in for age, because only voices of the same clip are compared: at 900, 500
    // and 100 the one at 900 has two newer ones and is stolen.
    int newer = 0;
    for (const Voice& o : voices_)
      if (&o != &v && !o.finished && !o.stolen && !o.source.paused && o.source.clip == v.source.clip &&
          o.position < v.position)
        ++newer;
    if (newer >= kMaxVoicesPerClip) v.stolen = true;
  }
}

float AudioMixer::Limit(float sample) {
  const float a = std::abs(sample);
  // A louder sample raises the envelope at once, otherwise it decays. An envelope of 1.78 gives a
  // gain of 0.5.
  envelope_ = std::max(a, envelope_ * release_);
  return envelope_ > kLimit ? sample * (kLimit / envelope_) : sample;
}

void AudioMixer::Mix(float* out, int frames) {
  if (frames <= 0) return;
  std::lock_guard lock(mutex_);
  StealOldVoices();
  if (mono_.size() < size_t(frames))
    mono_.resize(size_t(frames));  // only if the device asks for more than usual
  std::fill(mono_.begin(), mono_.begin() + frames, 0.0f);
  for (Voice& v : voices_) {
    const eng::AudioClip* clip = v.source.clip.get();
    if (v.finished || v.source.paused || !clip || clip->samples.empty()) continue;
    const std::vector<float>& s = clip->samples;
    const double length = double(s.size());
    // A 22050 Hz clip on a 44100 Hz output moves 0.5 samples per frame. A clip without a positive
    // rate plays at the output rate.
    const double step = double(clip->sampleRate > 0 ? clip->sampleRate : rate_) / double(rate_);
    const float volume = std::clamp(v.source.volume, 0.0f, 1.0f);
    double pos = v.position;
    for (int i = 0; i < frames; ++i) {
      if (v.stolen) {
        v.fade -= stealStep_;
        if (v.fade <= 0.0f) {
          v.finished = true;
          break;
        }
      }
      if (pos >= length) {
        if (!v.source.loop) {
          v.finished = true;
          break;
        }
        pos = std::fmod(pos, length);
      }
      // Linear interpolation between neighbours; a looping clip wraps to its start.
      const size_t i0 = size_t(pos);
      size_t i1 = i0 + 1;
      if (i1 >= s.size()) i1 = v.source.loop ? 0 : i0;
      const float t = float(pos - double(i0));
      mono_[size_t(i)] += (s[i0] + (s[i1] - s[i0]) * t) * volume * v.fade;
      pos += step;
    }
    // Settles the end now and not in the next call, so PlaybackPosition does not report a place at
    // or past the end.
    if (!v.finished && pos >= length) {
      if (v.source.loop)
        pos = std::fmod(pos, length);
      else
        v.finished = true;
    }
    v.position = pos;
  }
  const float master = master_.load(std::memory_order_relaxed);
  for (int i = 0; i < frames; ++i) {
    const float m = Limit(mono_[size_t(i)] * master);
    for (int c = 0; c < channels_; ++c) out[size_t(i) * size_t(channels_) + size_t(c)] = m;
  }
}

void AudioMixer::SetMasterGain(float gain) {
  // The finite test comes first because clamp would let NaN through.
  master_.store(std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f, std::memory_order_relaxed);
}

float AudioMixer::PlaybackPosition(uint64_t sourceId) const {
  std::lock_guard lock(mutex_);
  for (const Voice& v : voices_) {
    if (v.source.sourceId != sourceId) continue;
    if (v.finished || !v.source.clip || v.source.clip->sampleRate <= 0) return -1.0f;
    return float(v.position / double(v.source.clip->sampleRate));
  }
  return -1.0f;
}

}  // namespace plat
