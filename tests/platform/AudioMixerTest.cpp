/*
 * Drives the mixer without a sound device: a test submits the complete list of voices that should
 * sound, pulls frames with Mix, then compares samples and playback positions. Ramp clips turn an
 * output value into a play position, and Constant clips turn it into a sum of gains. The mixer
 * keeps positions, gains and finished plays between calls, so the order of Submit and Mix inside a
 * test is part of what it checks.
 */
#include <gtest/gtest.h>

#include "platform/shared/AudioMixer.h"

namespace {

// One frame lasts a millisecond at this rate, so 100 mixed frames move a voice by 0.1 s.
constexpr int kRate = 1000;

// A clip whose sample i is i / 1000, so the mixed value tells the play position.
eng::AudioClipPtr Ramp(size_t length, int rate = kRate) {
  auto clip = std::make_shared<eng::AudioClip>();
  clip->sampleRate = rate;
  for (size_t i = 0; i < length; ++i) clip->samples.push_back(float(i) / 1000.0f);
  return clip;
}

eng::AudioClipPtr Constant(float value, size_t length = 1000) {
  auto clip = std::make_shared<eng::AudioClip>();
  clip->sampleRate = kRate;
  clip->samples.assign(length, value);
  return clip;
}

// A play is identified by source id, serial and clip object together; changing the serial or the
// clip starts the sound over.
eng::AudioVoice Voice(uint64_t id, eng::AudioClipPtr clip, uint64_t serial = 1) {
  eng::AudioVoice v;
  v.sourceId = id;
  v.playSerial = serial;
  v.clip = std::move(clip);
  return v;
}

class AudioMixerTest : public ::testing::Test {
 protected:
  std::vector<float> Mix(int frames) {
    // The 99 filler makes a frame the mixer leaves unwritten show up as a wrong value instead of
    // passing for silence.
    std::vector<float> out(size_t(frames * mixer_.Channels()), 99.0f);
    mixer_.Mix(out.data(), frames);
    return out;
  }
  plat::AudioMixer mixer_{kRate, 1};
};

TEST_F(AudioMixerTest, PlaysFromTheStartAndReportsPosition) {
  mixer_.Submit({Voice(1, Ramp(500))});
  auto out = Mix(100);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[99], 0.099f);
  // The position is that of the next frame to play: 100 frames / 1000 Hz = 0.1 s. An id that was
  // never submitted gives -1.
  EXPECT_FLOAT_EQ(mixer_.PlaybackPosition(1), 0.1f);
  EXPECT_FLOAT_EQ(mixer_.PlaybackPosition(2), -1.0f);
}

TEST_F(AudioMixerTest, SameSerialContinuesNewSerialRestarts) {
  const auto clip = Ramp(500);
  mixer_.Submit({Voice(1, clip, 1)});
  Mix(100);
  mixer_.Submit({Voice(1, clip, 1)});
  EXPECT_FLOAT_EQ(Mix(1)[0], 0.100f);
  mixer_.Submit({Voice(1, clip, 2)});
  EXPECT_FLOAT_EQ(Mix(1)[0], 0.0f);
  // A new clip under the same serial is a new sound too: it starts at its beginning.
  mixer_.Submit({Voice(1, Constant(0.5f), 2)});
  EXPECT_FLOAT_EQ(Mix(1)[0], 0.5f);
}

TEST_F(AudioMixerTest, OneShotEndsInSilenceLoopWraps) {
  const auto shot = Ramp(10);
  mixer_.Submit({Voice(1, shot)});
  auto out = Mix(15);
  EXPECT_FLOAT_EQ(out[9], 0.009f);
  EXPECT_FLOAT_EQ(out[10], 0.0f);
  EXPECT_FLOAT_EQ(mixer_.PlaybackPosition(1), -1.0f);
  mixer_.Submit({Voice(1, shot)});  // still the same play: stays finished
  EXPECT_FLOAT_EQ(mixer_.PlaybackPosition(1), -1.0f);

  auto loop = Voice(2, Ramp(10));
  loop.loop = true;
  mixer_.Submit({loop});
  out = Mix(25);
  EXPECT_FLOAT_EQ(out[10], 0.0f);
  // Frame 24 of a 10-sample loop reads sample 24 mod 10 = 4, which leaves sample 5 as the next
  // position.
  EXPECT_FLOAT_EQ(out[24], 0.004f);
  EXPECT_FLOAT_EQ(mixer_.PlaybackPosition(2), 0.005f);
}

TEST_F(AudioMixerTest, PauseHoldsThePosition) {
  auto v = Voice(1, Ramp(500));
  mixer_.Submit({v});
  Mix(50);
  v.paused = true;
  mixer_.Submit({v});
  auto out = Mix(100);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[99], 0.0f);
  // The 100 paused frames add nothing: the voice stays at 50 / 1000 = 0.05 s and resumes with
  // sample 50.
  EXPECT_FLOAT_EQ(mixer_.PlaybackPosition(1), 0.05f);
  v.paused = false;
  mixer_.Submit({v});
  EXPECT_FLOAT_EQ(Mix(1)[0], 0.050f);
}

TEST_F(AudioMixerTest, AbsentVoicesStop) {
  mixer_.Submit({Voice(1, Constant(0.25f)), Voice(2, Constant(0.25f))});
  EXPECT_FLOAT_EQ(Mix(1)[0], 0.5f);
  mixer_.Submit({Voice(2, Constant(0.25f))});  // a new clip object, so voice 2 restarts too
  EXPECT_FLOAT_EQ(Mix(1)[0], 0.25f);
  EXPECT_FLOAT_EQ(mixer_.PlaybackPosition(1), -1.0f);
  mixer_.Submit({});
  EXPECT_FLOAT_EQ(Mix(1)[0], 0.0f);
}

TEST_F(AudioMixerTest, VolumeScalesAndALoudSumIsLimitedBelowFullScaleThenRecovers) {
  auto a = Voice(1, Constant(0.8f));
  a.volume = 0.5f;
  mixer_.Submit({a});
  EXPECT_FLOAT_EQ(Mix(1)[0], 0.4f) << "below the limit the mix is untouched";
  a.volume = 1.0f;
  for (float sign : {1.0f, -1.0f}) {
    SCOPED_TRACE(sign);
    // Two voices of 0.8 sum to 1.6, over full scale. The very first frame must already sit at the
    // limit, so the gain drops without an overshoot, for both signs.
    mixer_.Submit({Voice(2, Constant(0.8f * sign)), Voice(3, Constant(0.8f * sign))});
    for (float s : Mix(200)) EXPECT_NEAR(s, plat::AudioMixer::kLimit * sign, 1e-5f);
  }
  // Once the burst is over the gain comes back within a few release times.
  mixer_.Submit({Voice(4, Constant(0.5f, 2000))});
  const auto after = Mix(1000);
  // The gain is still lowered from the burst at frame 0, and has to be back at full by frame 999.
  EXPECT_LT(after[0], 0.5f);
  EXPECT_FLOAT_EQ(after[999], 0.5f);
}

TEST_F(AudioMixerTest, MasterVolumeScalesTheWholeMix) {
  mixer_.Submit({Voice(1, Constant(0.4f))});
  mixer_.SetMasterGain(0.5f);
  // The voice is not submitted again: the master gain applies to what is already playing, 0.4 *
  // 0.5 = 0.2.
  EXPECT_FLOAT_EQ(Mix(1)[0], 0.2f);
  mixer_.SetMasterGain(7.0f);  // clamped to full
  EXPECT_FLOAT_EQ(Mix(1)[0], 0.4f);
  mixer_.SetMasterGain(0.0f);
  EXPECT_FLOAT_EQ(Mix(1)[0], 0.0f);
}

TEST_F(AudioMixerTest, AThirdVoiceOfOneClipFadesTheOldestOut) {
  const auto clip = Constant(0.1f, 5000);
  mixer_.Submit({Voice(1, clip)});
  Mix(100);
  mixer_.Submit({Voice(1, clip), Voice(2, clip)});
  Mix(100);
  EXPECT_FLOAT_EQ(Mix(1)[0], 0.2f);
  // Two voices may share one clip object. The third pushes out voice 1 although it is still in the
  // submitted list, so the sum slides from near 0.3 down to 0.2.
  mixer_.Submit({Voice(1, clip), Voice(2, clip), Voice(3, clip)});
  const auto out = Mix(100);
  EXPECT_GT(out[0], 0.2f) << "the oldest fades rather than cuts";
  EXPECT_FLOAT_EQ(out[99], 0.2f);
  EXPECT_FLOAT_EQ(mixer_.PlaybackPosition(1), -1.0f);
  EXPECT_GT(mixer_.PlaybackPosition(2), 0.0f);
  EXPECT_GT(mixer_.PlaybackPosition(3), 0.0f);
  // Other clips do not count against it.
  mixer_.Submit({Voice(2, clip), Voice(3, clip), Voice(4, Constant(0.1f))});
  EXPECT_FLOAT_EQ(Mix(1)[0], 0.3f);
}

TEST(AudioMixerFormatTest, StereoOutputAndClipRateDifferentFromOutput) {
  plat::AudioMixer mixer(2000, 2);
  // Each output frame advances the clip by 1000 / 2000 = 0.5 sample, and values in between are
  // interpolated. Four frames therefore end at sample 2, or 0.002 s.
  mixer.Submit({Voice(1, Ramp(500, 1000))});  // half the output rate: each sample lasts two frames
  // Samples are interleaved, so frame n starts at index 2n.
  std::vector<float> out(2 * 4);
  mixer.Mix(out.data(), 4);
  EXPECT_FLOAT_EQ(out[0], out[1]);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[2], 0.0005f);  // halfway between samples 0 and 1
  EXPECT_FLOAT_EQ(out[4], 0.001f);
  EXPECT_FLOAT_EQ(mixer.PlaybackPosition(1), 0.002f);
}

}  // namespace
