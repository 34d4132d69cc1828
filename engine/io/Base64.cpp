/*
 * Turns bytes into base64 text and standard base64 text back into bytes. Both encoders share one
 * routine and differ in the alphabet and the padding they pass to it. The decoder takes the
 * standard alphabet only and gives up at the first fault, so a caller gets the whole result or
 * nothing.
 */
#include "engine/io/Base64.h"

#include <array>
#include <cstdint>

namespace eng {

namespace {
constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string Encode(std::string_view bytes, const char* alphabet, bool pad) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v =
        uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
  }
  const size_t rest = bytes.size() - i;
  // One leftover byte gives two characters and two give three: "M" (0x4D) becomes indexes 19 and
  // 16, so "TQ", then "==" when padded.
  if (rest) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    if (rest == 2) out += alphabet[(v >> 6) & 63];
    if (pad) out.append(rest == 1 ? 2 : 1, '=');
  }
  return out;
}
}  // namespace

std::string Base64Encode(std::string_view bytes) {
  return Encode(bytes, kStandard, true);
}
std::string Base64UrlEncode(std::string_view bytes) {
  return Encode(bytes, kUrl, false);
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::array<int, 256> value;
  value.fill(-1);
  for (int i = 0; i < 64; ++i) value[uint8_t(kStandard[i])] = i;
  // Empty text passes and decodes to an empty string.
  if (text.size() % 4) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding counts only at the end of the last group; an '=' anywhere else has the value -1 and
    // is refused below.
    const int pads = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const int d = k >= 4 - pads ? 0 : value[uint8_t(text[i + size_t(k)])];
      if (d < 0) return std::nullopt;
      v = v << 6 | uint32_t(d);
    }
    // Canonical only: the bits a padded group leaves over are zero.
    if ((pads == 1 && (v & 0xff)) || (pads == 2 && (v & 0xffff))) return std::nullopt;
    out += char(v >> 16);
    if (pads < 2) out += char((v >> 8) & 0xff);
    if (pads < 1) out += char(v & 0xff);
  }
  return out;
}

}  // namespace eng
