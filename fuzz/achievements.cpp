// The cloud folder's achievements file: any bytes give a record or none, and what the game writes back
// from a record reads as the same record and is written the same again (its own record, compact).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/desktop/AchievementsRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto r = plat::AchievementsRecord::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!r) return 0;
  const std::string written = r->ToJson();
  const auto again = plat::AchievementsRecord::Parse(written);
  if (!again || again->unlocked.size() != r->unlocked.size() || again->ToJson() != written) __builtin_trap();
  if (written.find('\n') != std::string::npos) __builtin_trap();
  return 0;
}
