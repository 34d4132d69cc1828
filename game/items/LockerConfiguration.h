#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The outfit the runner wears, stored as compact JSON under "configuration".
struct LockerConfiguration {
  std::vector<std::string> bodyMaterials;  // one per body-part child of the locker's runner, all but the last
  std::string carMaterial;
  std::string planeMaterial;
  std::string tankMaterial;

  std::string ToJson() const;  // members in this order
  // Never throws: text that is not such a record gives none. Absent members stay empty.
  static std::optional<LockerConfiguration> Parse(std::string_view text) noexcept;
  // A stored material name without every " (Instance)" a renderer may have appended.
  static std::string StripInstance(std::string name);
};

}  // namespace game
