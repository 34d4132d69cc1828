#include "platform/desktop/SdlAudio.h"

#include <dlfcn.h>

namespace plat {

namespace {

// alsa-lib writes its own errors to stderr, a dozen lines for a machine without a sound card; the game
// says it in one line of its log instead. SDL loads the same library later and finds the handler set.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  static void* const alsa = dlopen("libasound.so.2", RTLD_LAZY);  // kept for the process' life
  if (!alsa) return;
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(&QuietAlsa);
}

}  // namespace

SdlAudio::SdlAudio() {
  SilenceAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = SDL_GetError();
    return;
  }
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Rate and channel count may differ from the request; the mixer adapts. The sample format may not.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device_ == 0) {
    error_ = SDL_GetError();
    if (error_.empty()) error_ = "cannot open the default audio device";
    return;
  }
  mixer_ = std::make_unique<AudioMixer>(have.freq, have.channels);
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  if (device_) SDL_CloseAudioDevice(device_);  // waits for the callback to return
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Callback(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  const int frames = bytes / int(sizeof(float)) / audio->mixer_->Channels();
  audio->mixer_->Mix(reinterpret_cast<float*>(stream), frames);
}

void SdlAudio::Submit(const std::vector<eng::AudioVoice>& voices) {
  if (mixer_) mixer_->Submit(voices);
}

float SdlAudio::PlaybackPosition(uint64_t sourceId) const {
  return mixer_ ? mixer_->PlaybackPosition(sourceId) : -1.0f;
}

}  // namespace plat
