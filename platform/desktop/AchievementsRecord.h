#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The cloud folder's achievements.json: the achievements unlocked, in unlock order, each with the time it
// was unlocked: {"unlocked":[{"id":"CgkI...","unlockedAtMs":1700000000000}]}.
struct AchievementsRecord {
  struct Unlocked {
    std::string id;
    int64_t unlockedAtMs = 0;
    bool operator==(const Unlocked&) const = default;
  };
  std::vector<Unlocked> unlocked;

  bool Has(const std::string& id) const;
  std::vector<std::string> Ids() const;
  // Compact, and only what this record holds: whatever else a file carried is not written back.
  std::string ToJson() const;
  // Never throws. Text that is not a JSON object, or is nested past the depth limit, gives none; entries
  // without a text id are left out, a missing or non-integer time reads as 0.
  static std::optional<AchievementsRecord> Parse(std::string_view text) noexcept;
};

}  // namespace plat
