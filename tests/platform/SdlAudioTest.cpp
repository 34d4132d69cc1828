/*
 * Checks the SDL audio output without sound hardware, by choosing SDL's driver through the
 * environment: an unknown driver must leave the output closed but still usable, and the dummy
 * driver must move a voice's playback position.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/desktop/SdlAudio.h"

namespace {

class EnvGuard {
 public:
  EnvGuard(const char* name, const char* value) : name_(name) {
    // Copied before setenv, which may overwrite the text getenv pointed to; had_ tells an unset
    // variable from an empty one.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value, 1);
  }
  ~EnvGuard() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(SdlAudioTest, NoDeviceMeansSilentAndSaysWhy) {
  EnvGuard driver("SDL_AUDIODRIVER", "no-such-driver");
  plat::SdlAudio audio;
  EXPECT_FALSE(audio.IsOpen());
  EXPECT_FALSE(audio.OpenError().empty());
  eng::AudioVoice v;
  v.sourceId = 1;
  v.clip = std::make_shared<eng::AudioClip>();
  audio.Submit({v});
  EXPECT_FLOAT_EQ(audio.PlaybackPosition(1), -1.0f);
}

TEST(SdlAudioTest, DummyDeviceDrivesTheMixer) {
  EnvGuard driver("SDL_AUDIODRIVER", "dummy");
  plat::SdlAudio audio;
  ASSERT_TRUE(audio.IsOpen()) << audio.OpenError();
  auto clip = std::make_shared<eng::AudioClip>();
  clip->sampleRate = audio.SampleRate();
  // Samples for ten seconds at one per tick of the rate, longer than the five-second wait below.
  clip->samples.assign(size_t(audio.SampleRate()) * 10, 0.1f);
  eng::AudioVoice v;
  v.sourceId = 7;
  v.playSerial = 1;
  v.clip = clip;
  audio.Submit({v});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (audio.PlaybackPosition(7) <= 0.0f && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(audio.PlaybackPosition(7), 0.0f);
}

}  // namespace
