#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/audio/AudioMix.h"
#include "platform/shared/AudioMixer.h"

namespace plat {

// The default output device fed by an AudioMixer from SDL's audio thread. With no device the game
// runs silently: IsOpen() is false, Submit does nothing and OpenError() says why.
class SdlAudio : public eng::AudioDevice {
 public:
  SdlAudio();
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool IsOpen() const override { return device_ != 0; }
  void Submit(const std::vector<eng::AudioVoice>& voices) override;
  float PlaybackPosition(uint64_t sourceId) const override;

  const std::string& OpenError() const { return error_; }
  void SetMasterVolume(float volume) {  // 0 to 1, from the config's [audio] master_volume
    if (mixer_) mixer_->SetMasterGain(volume);
  }
  int SampleRate() const { return mixer_ ? mixer_->OutputRate() : 0; }
  int Channels() const { return mixer_ ? mixer_->Channels() : 0; }

 private:
  static void Callback(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  std::unique_ptr<AudioMixer> mixer_;
  std::string error_;
};

}  // namespace plat
