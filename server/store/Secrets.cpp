/*
 * Draws bytes from OpenSSL's generator and encodes them as base64url, hex or link-code symbols,
 * and hashes text to hex with SHA-256. A failing OpenSSL call throws, so no caller receives a
 * value built from unfilled bytes.
 */
#include "server/store/Secrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace srv {

namespace {
void Fill(unsigned char* p, size_t n) {
  if (RAND_bytes(p, int(n)) != 1) throw std::runtime_error("the random generator failed");
}
std::string Hex(const unsigned char* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = digits[p[i] >> 4];
    out[2 * i + 1] = digits[p[i] & 15];
  }
  return out;
}
}  // namespace

std::string RandomToken() {
  unsigned char b[33];
  Fill(b, 32);
  b[32] = 0;
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  for (size_t i = 0; i < 32; i += 3) {
    // At i = 30 only two bytes remain: their 16 bits are padded with zeros to 18, which gives
    // three characters.
    const unsigned v = unsigned(b[i]) << 16 | unsigned(b[i + 1]) << 8 | (i + 2 < 32 ? b[i + 2] : 0u);
    out += a[(v >> 18) & 63];
    out += a[(v >> 12) & 63];
    out += a[(v >> 6) & 63];
    if (i + 2 < 32) out += a[v & 63];
  }
  return out;  // 10 full groups of 4 and a last group of 3: 43 characters
}

std::string RandomLinkCode() {
  std::string out;
  // Another batch of 16 bytes is drawn when rejections leave fewer than eight symbols.
  while (out.size() < 8) {
    unsigned char b[16];
    Fill(b, sizeof b);
    for (unsigned char c : b) {
      // 31 symbols: bytes of 248 and above would favour the first ones, so they are drawn again.
      if (c >= 248 || out.size() == 8) continue;
      // 248 is 8 * 31, so each symbol has exactly 8 byte values: 0, 31, 62 and on to 217 give '2'.
      out += kLinkCodeAlphabet[c % kLinkCodeAlphabet.size()];
    }
  }
  return out;
}

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> b(bytes);
  Fill(b.data(), bytes);
  return Hex(b.data(), bytes);
}

std::string Sha256Hex(std::string_view s) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(s.data(), s.size(), md, &len, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("sha-256 failed");
  return Hex(md, len);
}

}  // namespace srv
