// The cloud folder's leaderboard file: any bytes give a record or none; a score added keeps each board's
// best in order, and what the game writes back reads as the same record (its own record, compact).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/desktop/LeaderboardRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto r = plat::LeaderboardRecord::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!r) return 0;
  const std::string board = r->boards.empty() ? "board" : r->boards.begin()->first;
  r->Add(board, int64_t(size) * 7, 10);
  const auto& best = r->boards[board].best;
  if (best.size() > 10 || !std::is_sorted(best.begin(), best.end(), std::greater<>())) __builtin_trap();
  const std::string written = r->ToJson();
  const auto again = plat::LeaderboardRecord::Parse(written);
  if (!again || again->boards.size() != r->boards.size() || again->ToJson() != written) __builtin_trap();
  if (written.find('\n') != std::string::npos) __builtin_trap();
  return 0;
}
