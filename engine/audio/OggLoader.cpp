/*
 * Turns sound files into mono clips, or into silent clips of the same shape, using stb_vorbis for
 * Ogg data. Each public loader first takes the whole file into memory through ReadSound. LoadOgg
 * goes straight on to decoding, while the other two let the first four bytes choose between the
 * Ogg path and LoadWav, which reads the path again for itself. A failure comes back as null, with
 * a message that begins with the path.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/io/FileRead.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wshadow"
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#endif
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>
#pragma GCC diagnostic pop

namespace eng {

namespace {

// Returns null so that a loader can report and leave in one statement; a caller that wants no
// message passes a null `error`.
AudioClipPtr Fail(std::string* error, const std::string& path, const std::string& why) {
  if (error) *error = path + ": " + why;
  return nullptr;
}

// The file whole through the game's one reader (links followed, a regular file within the sound cap).
bool ReadSound(const std::string& path, std::string& bytes, std::string* error) {
  // This text stands for FileRead::Failed, the one case below that sets none of its own.
  const char* why = "cannot be read";
  switch (ReadWholeFile(path, {.cap = kSoundAssetCap, .followLinks = true}, bytes)) {
    case FileRead::Ok:
      return true;
    case FileRead::Missing:
      why = "cannot open";
      break;
    case FileRead::TooLarge:
      why = "larger than the sound cap";
      break;
    case FileRead::NotRegular:
      why = "not a regular file";
      break;
    case FileRead::Failed:
      break;
  }
  Fail(error, path, why);
  return false;
}

bool IsOgg(const std::string& bytes) {
  return bytes.size() >= 4 && bytes.compare(0, 4, "OggS") == 0;
}

AudioClipPtr DecodeOgg(const std::string& bytes, const std::string& path, std::string* error) {
  if (!IsOgg(bytes)) return Fail(error, path, "not an Ogg file");
  // stb_vorbis takes the length as an int, so a larger buffer would not survive the cast below.
  if (bytes.size() > size_t(INT32_MAX)) return Fail(error, path, "too large");
  int channels = 0, rate = 0;
  short* decoded = nullptr;
  const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              int(bytes.size()), &channels, &rate, &decoded);
  // The decoder allocates the sample buffer and leaves it to the caller, so both ways out free it;
  // free accepts null when nothing was allocated.
  if (frames < 0 || !decoded || channels <= 0 || rate <= 0) {
    std::free(decoded);
    return Fail(error, path, "not a readable Ogg Vorbis stream");
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::filesystem::path(path).stem().string();
  clip->sampleRate = rate;
  clip->samples.resize(size_t(frames));
  for (size_t f = 0; f < size_t(frames); ++f) {
    float sum = 0.0f;
    // Samples are interleaved and `frames` counts per channel: frame 3 of a stereo stream is at
    // indices 6 and 7.
    for (int c = 0; c < channels; ++c) sum += float(decoded[f * size_t(channels) + size_t(c)]);
    // One division both averages the channels and scales from 16 bits: stereo 16384 and 0 give
    // 16384 / 65536 = 0.25.
    clip->samples[f] = std::clamp(sum / (32768.0f * float(channels)), -1.0f, 1.0f);
  }
  std::free(decoded);
  return clip;
}

// What DecodeOgg gives, without decoding: the stream's length in sample frames from its last page.
AudioClipPtr SilentOgg(const std::string& bytes, const std::string& path, std::string* error) {
  if (!IsOgg(bytes)) return Fail(error, path, "not an Ogg file");
  if (bytes.size() > size_t(INT32_MAX)) return Fail(error, path, "too large");
  int failure = 0;
  stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                         int(bytes.size()), &failure, nullptr);
  if (!v) return Fail(error, path, "not a readable Ogg Vorbis stream");
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  const unsigned int frames = stb_vorbis_stream_length_in_samples(v);
  // Closing frees the decoder, so the info and the length are taken first.
  stb_vorbis_close(v);
  // The rate is unsigned here and has to fit the clip's int.
  if (info.channels <= 0 || info.sample_rate == 0 || info.sample_rate > unsigned(INT32_MAX))
    return Fail(error, path, "not a readable Ogg Vorbis stream");
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::filesystem::path(path).stem().string();
  clip->sampleRate = int(info.sample_rate);
  // The length is per channel, which is already the mono sample count whatever the channel number.
  clip->samples.assign(frames, 0.0f);
  return clip;
}

}  // namespace

AudioClipPtr LoadSilentAudioClip(const std::string& path, std::string* error) {
  std::string bytes;
  if (!ReadSound(path, bytes, error)) return nullptr;
  if (IsOgg(bytes)) return SilentOgg(bytes, path, error);
  AudioClipPtr decoded = LoadWav(path, error);  // cheap to read whole
  if (!decoded) return nullptr;
  // LoadWav hands out a pointer to a const clip, so the zeros go into a copy that keeps the name,
  // rate and sample count.
  auto clip = std::make_shared<AudioClip>(*decoded);
  std::fill(clip->samples.begin(), clip->samples.end(), 0.0f);
  return clip;
}

AudioClipPtr LoadOgg(const std::string& path, std::string* error) {
  std::string bytes;
  if (!ReadSound(path, bytes, error)) return nullptr;
  return DecodeOgg(bytes, path, error);
}

AudioClipPtr LoadAudioClip(const std::string& path, std::string* error) {
  std::string bytes;
  if (!ReadSound(path, bytes, error)) return nullptr;
  if (IsOgg(bytes)) return DecodeOgg(bytes, path, error);
  return LoadWav(path, error);  // which says what is wrong with anything else
}

}  // namespace eng
