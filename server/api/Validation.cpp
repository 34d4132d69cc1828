/*
 * Tests and decodes client text character by character, against ASCII ranges spelled out here, so
 * the locale changes nothing. The functions share no state and report malformed input by false or
 * nullopt. JsonDepth only measures: the limit is its caller's.
 */
#include "server/api/Validation.h"

#include <algorithm>
#include <charconv>

#include "server/store/Secrets.h"

namespace srv {

namespace {
bool Alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
}  // namespace

bool IsId(std::string_view s) {
  return !s.empty() && s.size() <= 64 &&
         std::all_of(s.begin(), s.end(), [](char c) { return Alnum(c) || c == '_' || c == '.' || c == '-'; });
}

bool IsDevice(std::string_view s) {
  return s.size() >= 16 && s.size() <= 128 &&
         std::all_of(s.begin(), s.end(), [](char c) { return Alnum(c) || c == '_' || c == '-'; });
}

bool IsName(std::string_view s) {
  if (s.empty() || s.size() > 20 || s.front() == ' ' || s.back() == ' ') return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return Alnum(c) || c == ' ' || c == '_' || c == '-' || c == '.'; });
}

bool IsLinkCode(std::string_view s) {
  return s.size() == 8 && std::all_of(s.begin(), s.end(), [](char c) {
           return kLinkCodeAlphabet.find(c) != std::string_view::npos;
         });
}

std::optional<std::string> DecodeBase64(std::string_view s) {
  if (s.size() % 4 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  out.reserve(s.size() / 4 * 3);
  for (size_t i = 0; i < s.size(); i += 4) {
    const bool last = i + 4 == s.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s[i + size_t(k)];
      // Padding counts only as the third or fourth character of the last group; zero bits stand in
      // for it.
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return std::nullopt;  // data after padding
      v[k] = value(c);
      if (v[k] < 0) return std::nullopt;
    }
    // Four 6-bit values make 24 bits, so three bytes, and each '=' drops one from the end. "TWE="
    // gives 19, 22, 4, 0, so n is 0x4D6100 and the output "Ma".
    const unsigned n = unsigned(v[0]) << 18 | unsigned(v[1]) << 12 | unsigned(v[2]) << 6 | unsigned(v[3]);
    out += char(n >> 16);
    if (pad < 2) out += char((n >> 8) & 255);
    if (pad < 1) out += char(n & 255);
  }
  return out;
}

int JsonDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character too, so an escaped quote does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    // Unmatched closers stop at zero instead of hiding later nesting: "]][{" counts 2.
    if (c == '"')
      inString = true;
    else if (c == '[' || c == '{')
      deepest = std::max(deepest, ++depth);
    else if (c == ']' || c == '}')
      depth = std::max(0, depth - 1);
  }
  return deepest;
}

std::optional<int64_t> ParseBounded(std::string_view s, int64_t lo, int64_t hi) {
  // Eighteen digits stay below 10^18, which fits int64_t. Leading zeros count towards the 18.
  if (s.empty() || s.size() > 18) return std::nullopt;
  int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The end pointer refuses trailing text such as "12x". from_chars takes a minus itself, so
  // without the sign test "-0" would pass as 0.
  if (ec != std::errc() || p != s.data() + s.size() || s[0] == '-' || s[0] == '+') return std::nullopt;
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace srv
