#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMix.h"
#include "platform/shared/AudioMixer.h"

namespace plat {

// Sound in the browser: the game's mixer streamed into one OpenAL source, which emscripten plays through
// the page's Web Audio context. There is no audio thread: Pump, once a frame, mixes what the source has
// played since and queues it again, a few buffers ahead. Browsers keep the context silent until the
// player touches the page; the first touch, click or key press unlocks it.
class WebAudio final : public eng::AudioDevice {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kFramesPerBuffer = 1024;  // about 23 ms
  static constexpr int kBuffers = 4;             // queued ahead: about 93 ms

  WebAudio();
  ~WebAudio() override;
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  bool IsOpen() const override { return open_; }
  const std::string& OpenError() const { return error_; }
  void Submit(const std::vector<eng::AudioVoice>& voices) override { mixer_.Submit(voices); }
  float PlaybackPosition(uint64_t sourceId) const override { return mixer_.PlaybackPosition(sourceId); }
  void SetMasterVolume(float volume) { mixer_.SetMasterGain(volume); }
  // Refills the buffers the source has finished; restarts it after an underrun (a hidden tab).
  void Pump();

 private:
  void Fill(unsigned buffer);

  AudioMixer mixer_{kRate, 2};
  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  unsigned source_ = 0;
  std::vector<unsigned> buffers_;
  std::vector<float> mix_;
  std::vector<short> pcm_;
  bool open_ = false;
  std::string error_;
};

}  // namespace plat
