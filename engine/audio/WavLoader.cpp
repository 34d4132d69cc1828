/*
 * Reads a RIFF/WAVE file whole and turns it into a mono float clip. LoadWav walks the chunks once,
 * noting the format fields and where the sample data lies, and checks them only after the walk, so
 * the two chunks may come in either order. Decode then converts each channel's sample, and the
 * average over a frame becomes one sample of the clip.
 */
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/io/FileRead.h"

namespace eng {

namespace {

// Puts the bytes together lowest first, as WAV stores them, so neither the machine's byte order
// nor the pointer's alignment matters.
uint16_t U16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift; as a plain int, a high byte of 128 or more
  // would run into the sign bit.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

AudioClipPtr Fail(std::string* error, const std::string& path, const std::string& why) {
  if (error) *error = path + ": " + why;
  return nullptr;
}

// One sample of any supported encoding as a float in [-1, 1].
float Decode(const uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    if (bits == 32) {
      float f;
      uint32_t u = U32(p);
      // Copies the bit pattern unchanged; a cast from the integer would convert its value instead.
      std::memcpy(&f, &u, 4);
      return f;
    }
    uint64_t u = uint64_t(U32(p)) | (uint64_t(U32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &u, 8);
    return float(d);
  }
  switch (bits) {
    case 8:
      return (float(p[0]) - 128.0f) / 128.0f;  // 8-bit WAV is unsigned
    case 16:
      return float(int16_t(U16(p))) / 32768.0f;
    case 24: {
      // The three bytes fill the top of a 32-bit word, and the shift back down carries the sign:
      // FF FF FF becomes 0xFFFFFF00, which is -256, then -1.
      int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
      return float(v) / 8388608.0f;
    }
    default:
      // Only 32-bit integers get here, since LoadWav turns other sizes away before decoding.
      return float(int32_t(U32(p))) / 2147483648.0f;
  }
}

}  // namespace

AudioClipPtr LoadWav(const std::string& path, std::string* error) {
  std::string bytes, why;
  switch (ReadWholeFile(path, {.cap = kSoundAssetCap, .followLinks = true}, bytes, &why)) {
    case FileRead::Ok:
      break;
    case FileRead::Missing:
      return Fail(error, path, "cannot open");
    case FileRead::TooLarge:
      return Fail(error, path, "larger than " + std::to_string(kSoundAssetCap) + " bytes");
    case FileRead::NotRegular:
      return Fail(error, path, "not a regular file");
    case FileRead::Failed:
      return Fail(error, path, "cannot be read");
  }
  const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const size_t size = data.size();
  if (size < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0)
    return Fail(error, path, "not a RIFF/WAVE file");

  bool haveFormat = false;
  uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  const uint8_t* samples = nullptr;
  size_t sampleBytes = 0;
  // Chunks are walked by their declared sizes, each checked against what the file really holds.
  size_t pos = 12;
  while (pos + 8 <= size) {
    const uint8_t* chunk = data.data() + pos;
    const size_t chunkSize = U32(chunk + 4);
    const size_t body = pos + 8;
    // The loop condition keeps `body` within `size`, so this subtraction cannot wrap, whereas body
    // + chunkSize could where size_t has 32 bits.
    if (chunkSize > size - body) {
      if (std::memcmp(chunk, "data", 4) == 0) return Fail(error, path, "truncated data chunk");
      return Fail(error, path, "truncated chunk");
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16) return Fail(error, path, "format chunk too short");
      const uint8_t* f = data.data() + body;
      format = U16(f);
      channels = U16(f + 2);
      rate = U32(f + 4);
      blockAlign = U16(f + 12);
      bits = U16(f + 14);
      if (format == 0xFFFE) {  // WAVE_FORMAT_EXTENSIBLE: the real format leads the sub-format GUID
        if (chunkSize < 40) return Fail(error, path, "extensible format chunk too short");
        format = U16(f + 24);
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      samples = data.data() + body;
      sampleBytes = chunkSize;
    }
    // A 5-byte chunk with its body at 20 puts the next header at 26. If the pad byte is absent at
    // the end of the file, the loop simply ends.
    pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
  }
  if (!haveFormat) return Fail(error, path, "no format chunk");
  // An empty data chunk still sets the pointer, so it passes here and gives a clip with no
  // samples.
  if (!samples) return Fail(error, path, "no data chunk");
  // In WAV files code 1 is integer PCM and 3 is IEEE float; each has its own list of sample sizes.
  const bool isFloat = format == 3;
  if (format != 1 && !isFloat) return Fail(error, path, "unsupported encoding " + std::to_string(format));
  const bool bitsOk =
      isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!bitsOk) return Fail(error, path, "unsupported sample size " + std::to_string(bits));
  if (channels == 0) return Fail(error, path, "no channels");
  if (rate == 0 || rate > 384000) return Fail(error, path, "bad sample rate " + std::to_string(rate));
  const size_t bytesPerSample = bits / 8;
  const size_t frameBytes = bytesPerSample * channels;
  // The stated block size must match the computed one, 4 bytes for 16-bit stereo, because the loop
  // below steps by frameBytes. It is never zero, as channels and bits were checked above.
  if (blockAlign != frameBytes) return Fail(error, path, "inconsistent block size");

  auto clip = std::make_shared<AudioClip>();
  clip->name = std::filesystem::path(path).stem().string();
  clip->sampleRate = int(rate);
  const size_t frames = sampleBytes / frameBytes;  // a trailing partial frame is ignored
  clip->samples.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    const uint8_t* frame = samples + i * frameBytes;
    float sum = 0.0f;
    for (size_t c = 0; c < channels; ++c) sum += Decode(frame + c * bytesPerSample, bits, isFloat);
    float v = sum / float(channels);
    clip->samples[i] =
        v != v ? 0.0f : (v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v));  // NaN and overs from float files
  }
  return clip;
}

}  // namespace eng
