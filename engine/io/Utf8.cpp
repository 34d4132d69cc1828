/*
 * Checks text for well-formed UTF-8 and repairs text that is not. Both walk the bytes one sequence
 * at a time, decoding each code point to reject overlong forms, surrogates and values past
 * U+10FFFF. The check stops at the first fault, while the repair replaces the byte and goes on.
 */
#include "engine/io/Utf8.h"

#include <cstdint>

namespace eng {

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra = 0;
    char32_t cp = 0, min = 0;
    if ((c & 0xE0) == 0xC0)
      extra = 1, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0)
      extra = 2, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0)
      extra = 3, cp = c & 0x07, min = 0x10000;
    else
      return false;
    // end - p counts the lead byte too, so it must exceed `extra` or the sequence is cut off.
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // `min` catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += extra + 1;
  }
  return true;
}

namespace {
// Length of the well-formed UTF-8 sequence at p, 0 when none starts there.
size_t SequenceLength(const uint8_t* p, size_t left) {
  const uint8_t b = p[0];
  size_t n = 0;
  uint32_t cp = 0;
  if (b < 0x80) return 1;
  // C0 and C1 could only begin overlong forms, so they are left out.
  if (b >= 0xC2 && b <= 0xDF)
    n = 2, cp = b & 0x1F;
  else if (b >= 0xE0 && b <= 0xEF)
    n = 3, cp = b & 0x0F;
  else if (b >= 0xF0 && b <= 0xF4)
    n = 4, cp = b & 0x07;
  else
    return 0;
  if (left < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}
}  // namespace

std::string ToValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t n = SequenceLength(p + i, bytes.size() - i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so the next is judged afresh: E2 82 41 gives two U+FFFD and then
      // "A".
      ++i;
      continue;
    }
    out.append(bytes.data() + i, n);
    i += n;
  }
  return out;
}

}  // namespace eng
