#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/AudioClip.h"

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

AudioClipPtr LoadOgg(const std::string& path, std::string* error) {
  const auto fail = [&](const std::string& why) -> AudioClipPtr {
    if (error) *error = path + ": " + why;
    return nullptr;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open");
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 4 || data[0] != 'O' || data[1] != 'g' || data[2] != 'g' || data[3] != 'S')
    return fail("not an Ogg file");
  if (data.size() > size_t(INT32_MAX)) return fail("too large");
  int channels = 0, rate = 0;
  short* decoded = nullptr;
  const int frames = stb_vorbis_decode_memory(data.data(), int(data.size()), &channels, &rate, &decoded);
  if (frames < 0 || !decoded || channels <= 0 || rate <= 0) {
    std::free(decoded);
    return fail("not a readable Ogg Vorbis stream");
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::filesystem::path(path).stem().string();
  clip->sampleRate = rate;
  clip->samples.resize(size_t(frames));
  for (size_t f = 0; f < size_t(frames); ++f) {
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c) sum += float(decoded[f * size_t(channels) + size_t(c)]);
    clip->samples[f] = std::clamp(sum / (32768.0f * float(channels)), -1.0f, 1.0f);
  }
  std::free(decoded);
  return clip;
}

AudioClipPtr LoadAudioClip(const std::string& path, std::string* error) {
  char magic[4] = {};
  std::ifstream(path, std::ios::binary).read(magic, 4);
  if (std::string(magic, 4) == "OggS") return LoadOgg(path, error);
  return LoadWav(path, error);  // which says what is wrong with anything else
}

}  // namespace eng
