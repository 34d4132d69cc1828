#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The cloud folder's leaderboard.json: per board, the best scores (highest first) and the last one
// reported: {"CgkI...":{"best":[812,640],"last":640}}.
struct LeaderboardRecord {
  struct Board {
    std::vector<int64_t> best;
    std::optional<int64_t> last;
    bool operator==(const Board&) const = default;
  };
  std::map<std::string, Board> boards;

  // Adds `score` to `board`: kept among the `kept` best (no duplicates), and as the board's last.
  void Add(const std::string& board, int64_t score, size_t kept);
  // Compact, and only what this record holds: whatever else a file carried is not written back.
  std::string ToJson() const;
  // Never throws. Text that is not a JSON object, or is nested past the depth limit, gives none; members
  // that are not boards and scores that are not integers are left out.
  static std::optional<LeaderboardRecord> Parse(std::string_view text) noexcept;
};

}  // namespace plat
