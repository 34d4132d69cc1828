// The browser's saved game: every preference in one JSON record. Any bytes give values or a reason, and
// the values written back read as the same values.
#include <cstdint>
#include <string>

#include "platform/shared/PrefsRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto read = plat::PrefsRecord::Parse(std::string(reinterpret_cast<const char*>(data), size));
  if (!read.error.empty() && !read.values.empty()) __builtin_trap();
  const std::string written = plat::PrefsRecord::Write(read.values);
  const auto again = plat::PrefsRecord::Parse(written);
  if (!again.error.empty() || again.values.size() != read.values.size() ||
      plat::PrefsRecord::Write(again.values) != written)
    __builtin_trap();
  return 0;
}
