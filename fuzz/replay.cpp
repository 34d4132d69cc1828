// Replay files: any bytes are read or refused with a reason, never a crash; the body is also tried with its
// checksum made right, so the checks behind it are reached. What is read writes back to the same bytes, and a
// short one is played by the rules to its end.
#include <cstdint>
#include <string>
#include <vector>

#include "replay/Replay.h"
#include "replay/Verifier.h"

namespace {

void Try(const std::vector<uint8_t>& bytes) {
  std::string error;
  replay::Limits limits;
  limits.maxSteps = 240;  // a few seconds of play at most, so each input stays quick
  const auto r = replay::Decode(bytes, error, limits);
  if (!r) {
    if (error.empty()) __builtin_trap();
    return;
  }
  if (replay::Encode(*r) != bytes) __builtin_trap();
  const replay::Verdict v = replay::Verify(*r);
  if (v.status == replay::Verdict::Status::Refused) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  Try(bytes);
  if (size >= 4) {
    const uint32_t crc = replay::Crc32(data, size - 4);
    for (int i = 0; i < 4; ++i) bytes[size - 4 + size_t(i)] = uint8_t(crc >> (8 * i));
    Try(bytes);
  }
  return 0;
}
