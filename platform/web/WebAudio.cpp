/*
 * Streams the mixer's output through one OpenAL source by cycling a fixed set of buffers. The
 * constructor opens the device, context, source and buffers in turn and sets open_ only once all
 * of them worked; until then Pump does nothing. From there each Pump takes the played buffers off
 * the source, refills them through Fill and queues them again.
 */
#include "platform/web/WebAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace {

// Browsers start an audio context suspended until a user gesture; resume every OpenAL context on the
// first one (and on later ones, should the browser suspend it again).
EM_JS(void, norrik_audio_unlock_on_gesture, (), {
  var unlock = function() {
    for (var id in AL.contexts) {
      var c = AL.contexts[id];
      if (c && c.audioCtx && c.audioCtx.state !== 'running') c.audioCtx.resume();
    }
  };
  ['touchend', 'mousedown', 'keydown'].forEach(function(type) {
    window.addEventListener(type, unlock, {capture: true, passive: true});
  });
});

}  // namespace

namespace plat {

WebAudio::WebAudio() : mix_(size_t(kFramesPerBuffer) * 2), pcm_(size_t(kFramesPerBuffer) * 2) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    error_ = "the browser offers no Web Audio";
    return;
  }
  device_ = device;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    error_ = "cannot create an audio context";
    return;
  }
  context_ = context;
  alGenSources(1, &source_);
  buffers_.resize(kBuffers);
  alGenBuffers(kBuffers, buffers_.data());
  if (alGetError() != AL_NO_ERROR) {
    error_ = "cannot create the audio buffers";
    return;
  }
  // Every buffer gets data before the first play, so the source starts with its whole queue ahead
  // of it.
  for (unsigned b : buffers_) Fill(b);
  alSourceQueueBuffers(source_, kBuffers, buffers_.data());
  alSourcePlay(source_);
  norrik_audio_unlock_on_gesture();
  open_ = true;
}

WebAudio::~WebAudio() {
  // The source goes before the buffers, because OpenAL refuses to delete a buffer still queued on
  // one.
  if (source_) {
    alSourceStop(source_);
    alDeleteSources(1, &source_);
  }
  if (!buffers_.empty()) alDeleteBuffers(ALsizei(buffers_.size()), buffers_.data());
  alcMakeContextCurrent(nullptr);
  if (context_) alcDestroyContext(static_cast<ALCcontext*>(context_));
  if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

void WebAudio::Fill(unsigned buffer) {
  mixer_.Mix(mix_.data(), kFramesPerBuffer);
  // Clamping comes before scaling: loud voices can sum past 1, and 1.5 must become 32767 rather
  // than overflow the short.
  for (size_t i = 0; i < mix_.size(); ++i)
    pcm_[i] = short(std::lround(std::clamp(mix_[i], -1.0f, 1.0f) * 32767.0f));
  alBufferData(buffer, AL_FORMAT_STEREO16, pcm_.data(), ALsizei(pcm_.size() * sizeof(short)), kRate);
}

void WebAudio::Pump() {
  if (!open_) return;
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0) {
    ALuint b = 0;
    alSourceUnqueueBuffers(source_, 1, &b);
    Fill(b);
    alSourceQueueBuffers(source_, 1, &b);
  }
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  // A source that ran dry stops and queuing alone does not restart it, so this check follows the
  // refill.
  if (state != AL_PLAYING) alSourcePlay(source_);
}

}  // namespace plat
