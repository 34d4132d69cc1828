#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "engine/audio/AudioClip.h"
#include "engine/io/Assets.h"

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
// Byte by byte: GCC 12 at -O3 takes an initializer-list insert into an empty vector for an overflow.
void Append(std::vector<uint8_t>& b, std::initializer_list<uint8_t> bytes) {
  for (uint8_t c : bytes) b.push_back(c);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A WAV file from raw sample bytes; `extraChunk` tests that unknown chunks are skipped.
std::vector<uint8_t> MakeWav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                             const std::vector<uint8_t>& samples, bool extraChunk = false) {
  std::vector<uint8_t> b;
  Append(b, {'R', 'I', 'F', 'F'});
  Put32(b, 0);  // patched below
  Append(b, {'W', 'A', 'V', 'E'});
  if (extraChunk) {
    Append(b, {'L', 'I', 'S', 'T'});
    Put32(b, 3);
    Append(b, {1, 2, 3, 0});  // odd size, padded
  }
  Append(b, {'f', 'm', 't', ' '});
  Put32(b, 16);
  Put16(b, format);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * channels * bits / 8);
  Put16(b, uint16_t(channels * bits / 8));
  Put16(b, bits);
  Append(b, {'d', 'a', 't', 'a'});
  Put32(b, uint32_t(samples.size()));
  b.insert(b.end(), samples.begin(), samples.end());
  const uint32_t riff = uint32_t(b.size() - 8);
  std::memcpy(b.data() + 4, &riff, 4);
  return b;
}

class WavLoaderTest : public ::testing::Test {
 protected:
  std::string Write(const std::vector<uint8_t>& bytes, const std::string& name = "clip.wav") {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_ = [] {
    auto d = std::filesystem::temp_directory_path() / ("wav_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
};

TEST_F(WavLoaderTest, Stereo16BitRoundTripsToMono) {
  std::vector<int16_t> left, right;
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 441; ++i) {
    left.push_back(int16_t(std::lround(20000.0 * std::sin(i * 0.1))));
    right.push_back(int16_t(i * 10));
    Put16(bytes, uint16_t(left.back()));
    Put16(bytes, uint16_t(right.back()));
  }
  std::string error;
  auto clip = eng::LoadWav(Write(MakeWav(1, 2, 22050, 16, bytes, true), "jump.wav"), &error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->name, "jump");
  EXPECT_EQ(clip->sampleRate, 22050);
  ASSERT_EQ(clip->samples.size(), 441u);
  for (size_t i = 0; i < 441; ++i)
    ASSERT_NEAR(clip->samples[i], (left[i] + right[i]) / 2.0 / 32768.0, 1e-6) << i;
  EXPECT_NEAR(clip->Length(), 0.02f, 1e-6);
}

TEST_F(WavLoaderTest, EveryEncodingDecodesToTheSameLevel) {
  std::vector<uint8_t> pcm8 = {192}, pcm16, pcm24 = {0, 0, 0x40}, f32;
  Put16(pcm16, 0x4000);
  float half = 0.5f;
  uint32_t bits;
  std::memcpy(&bits, &half, 4);
  Put32(f32, bits);
  struct Case {
    uint16_t format, bits;
    std::vector<uint8_t> data;
  } cases[] = {{1, 8, pcm8}, {1, 16, pcm16}, {1, 24, pcm24}, {3, 32, f32}};
  for (const Case& c : cases) {
    std::string error;
    auto clip = eng::LoadWav(Write(MakeWav(c.format, 1, 44100, c.bits, c.data)), &error);
    ASSERT_NE(clip, nullptr) << c.bits << ": " << error;
    ASSERT_EQ(clip->samples.size(), 1u);
    EXPECT_FLOAT_EQ(clip->samples[0], 0.5f) << c.bits;
  }
}

TEST_F(WavLoaderTest, MalformedFilesAreRejectedWithAReason) {
  std::vector<uint8_t> samples(400, 0);
  const auto good = MakeWav(1, 1, 44100, 16, samples);
  auto truncated = good;
  truncated.resize(good.size() - 100);
  auto noData = good;
  noData.resize(36);  // up to the end of the format chunk
  auto badRate = MakeWav(1, 1, 0, 16, samples);
  auto noChannels = MakeWav(1, 0, 44100, 16, samples);
  auto adpcm = MakeWav(2, 1, 44100, 4, samples);
  auto bigChunk = good;
  bigChunk[16] = 0xFF, bigChunk[17] = 0xFF, bigChunk[18] = 0xFF, bigChunk[19] = 0xFF;  // fmt size
  std::vector<uint8_t> garbage(300);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 + 11);
  const std::vector<uint8_t> riffOnly = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};

  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"truncated", truncated},    {"no data", noData},     {"bad rate", badRate},
      {"no channels", noChannels}, {"adpcm", adpcm},        {"huge chunk", bigChunk},
      {"garbage", garbage},        {"riff only", riffOnly}, {"empty", {}}};
  for (const auto& [name, bytes] : cases) {
    std::string error;
    EXPECT_EQ(eng::LoadWav(Write(bytes), &error), nullptr) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  std::string error;
  EXPECT_EQ(eng::LoadWav((dir_ / "missing.wav").string(), &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_NE(eng::LoadWav(Write(good)), nullptr);
}

// The game's sounds ship as Ogg Vorbis: each decodes to what the generator made (16-bit mono 44.1 kHz, the
// music 22.05 kHz, normalised to 0.85, give or take what the lossy coding moves), and a file is read by its
// bytes whatever its name says. The music is a piece of 96 s that loops without a seam.
TEST_F(WavLoaderTest, TheGameSoundsDecodeFromOggVorbis) {
  std::error_code ec;
  int sounds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(eng::AssetPath("Audio"), ec)) {
    std::string error;
    auto clip = eng::LoadAudioClip(entry.path().string(), &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(entry.path().extension(), ".ogg");
    EXPECT_EQ(clip->sampleRate, clip->name == "music" ? 22050 : 44100) << clip->name;
    float peak = 0.0f;
    for (float v : clip->samples) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.85f, 0.15f) << clip->name;  // lossy coding moves a click's peak a little
    // Read for play where nothing is heard: the same clip to the sample count, silent.
    auto silent = eng::LoadSilentAudioClip(entry.path().string(), &error);
    ASSERT_NE(silent, nullptr) << error;
    EXPECT_EQ(silent->name, clip->name);
    EXPECT_EQ(silent->sampleRate, clip->sampleRate) << clip->name;
    EXPECT_EQ(silent->samples.size(), clip->samples.size()) << clip->name;
    EXPECT_EQ(std::count(silent->samples.begin(), silent->samples.end(), 0.0f), long(silent->samples.size()));
    ++sounds;
  }
  EXPECT_GE(sounds, 14);
  std::string error;
  auto coin = eng::LoadAudioClip(eng::AssetPath("Audio/coin.ogg"), &error);
  ASSERT_NE(coin, nullptr) << error;
  EXPECT_EQ(coin->name, "coin");
  EXPECT_EQ(coin->samples.size(), (31796u - 44u) / 2u) << "every sample of the original, no more";
  auto music = eng::LoadAudioClip(eng::AssetPath("Audio/music.ogg"), &error);
  ASSERT_NE(music, nullptr) << error;
  EXPECT_NEAR(music->Length(), 96.0f, 0.01f);
  // No seam: the loop's last samples run into its first as neighbouring samples do inside it.
  const std::vector<float>& m = music->samples;
  float steepest = 0.0f;
  for (size_t i = 1; i < m.size(); ++i) steepest = std::max(steepest, std::abs(m[i] - m[i - 1]));
  EXPECT_LT(std::abs(m.front() - m.back()), steepest * 0.5f);

  // A WAV under any name still loads; what is neither is refused with a reason.
  const std::vector<uint8_t> one = {0x00, 0x40};
  auto wav = eng::LoadAudioClip(Write(MakeWav(1, 1, 44100, 16, one), "named.ogg"), &error);
  ASSERT_NE(wav, nullptr) << error;
  EXPECT_FLOAT_EQ(wav->samples[0], 0.5f);
  std::vector<uint8_t> fake = {'O', 'g', 'g', 'S'};
  for (int i = 0; i < 200; ++i) fake.push_back(uint8_t(i * 53 + 7));
  const std::pair<const char*, std::vector<uint8_t>> bad[] = {
      {"not vorbis", fake}, {"magic only", {'O', 'g', 'g', 'S'}}, {"empty", {}}};
  for (const auto& [name, bytes] : bad) {
    for (auto load : {eng::LoadAudioClip, eng::LoadSilentAudioClip}) {
      error.clear();
      EXPECT_EQ(load(Write(bytes, "bad.ogg"), &error), nullptr) << name;
      EXPECT_FALSE(error.empty()) << name;
    }
  }
  EXPECT_EQ(eng::LoadAudioClip((dir_ / "missing.ogg").string(), &error), nullptr);
  EXPECT_EQ(eng::LoadSilentAudioClip((dir_ / "missing.ogg").string(), &error), nullptr);
  auto silentWav = eng::LoadSilentAudioClip(Write(MakeWav(1, 1, 44100, 16, one), "named.ogg"), &error);
  ASSERT_NE(silentWav, nullptr) << error;
  EXPECT_EQ(silentWav->samples, std::vector<float>{0.0f});
}

}  // namespace
