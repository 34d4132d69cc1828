#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace game {

// The cloud record of the player's progress: owned items, best distance and gems. Coins and
// hearts stay on the device.
struct Sync {
  // The longest best distance a record may hold, in metres: far beyond any run, and well inside what the
  // distance counter shows as a whole number.
  static constexpr float kMaxMetric = 10'000'000.0f;

  std::string items;    // "1"/"0" per catalogue item, in catalogue order
  float metric = 0.0f;  // best distance
  int gems = 0;

  std::string ToJson() const;  // compact, members in this order
  // Never throws: text that is not such a record gives none, and so does one nested past the JSON depth
  // limit, a metric that is not a finite number from 0 to kMaxMetric, or gems outside an int. An absent
  // member keeps its default (an absent `items` reads as empty, shorter than any catalogue).
  static std::optional<Sync> Parse(std::string_view text) noexcept;
};

}  // namespace game
