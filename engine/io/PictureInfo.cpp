/*
 * Reads a PNG's pixel size from its first 24 bytes, without decoding the picture.
 */
#include "engine/io/PictureInfo.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "engine/io/Assets.h"

namespace eng {

std::optional<glm::ivec2> PngSize(const std::string& filePath) {
  // Signature (8 bytes), then the IHDR chunk: length (4), "IHDR" (4), width (4), height (4), big-endian.
  std::ifstream in(filePath, std::ios::binary);
  std::array<unsigned char, 24> h{};
  // A file shorter than 24 bytes fails here, as does one that could not be opened.
  if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return std::nullopt;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (std::memcmp(h.data(), kSignature, 8) != 0 || std::memcmp(h.data() + 12, "IHDR", 4) != 0)
    return std::nullopt;
  // Joins four bytes, highest first: 00 00 02 80 is 640.
  auto be = [&](size_t at) {
    return uint32_t(h[at]) << 24 | uint32_t(h[at + 1]) << 16 | uint32_t(h[at + 2]) << 8 | uint32_t(h[at + 3]);
  };
  const uint32_t w = be(16), ht = be(20);
  // The upper bound also keeps both casts to int in range.
  if (w == 0 || ht == 0 || w > (1u << 24) || ht > (1u << 24)) return std::nullopt;
  return glm::ivec2(int(w), int(ht));
}

std::optional<glm::ivec2> PictureSize(const std::string& picture) {
  if (picture.empty()) return std::nullopt;
  // The name is tried as given, then with the ending: "coin" falls back to "coin.png".
  if (auto s = PngSize(AssetPath(picture))) return s;
  return PngSize(AssetPath(picture + ".png"));
}

}  // namespace eng
