// The config file: any bytes are read or refused with a message; what is read is in range.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/ConfigFile.h"
#include "app/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  app::ConfigFile f;
  std::string error;
  if (!app::ParseConfig(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.toml", f, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (const auto& side : {f.width, f.height})
    if (side && (*side < app::kMinWindowSide || *side > app::kMaxWindowSide)) __builtin_trap();
  if (f.masterVolume && !(*f.masterVolume >= 0.0f && *f.masterVolume <= 1.0f)) __builtin_trap();
  return 0;
}
