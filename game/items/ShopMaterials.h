#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/Mesh.h"

namespace eng {
class Log;
}

namespace game {

// The materials items put on the runner and the vehicles: "Shop/Materials/<name>.json" under the
// assets folder, {"color": "#RRGGBB" or "#RRGGBBAA", "texture": optional picture name}.
// Each name loads once per process and is shared, like the palette: never change one in place.
class ShopMaterials {
 public:
  // The material, or null when the name is unsafe or the file is missing or unreadable (reported
  // once in `log` when given). Names come from stored data, so only letters, digits, '_' and '-'
  // are accepted: a stored name can never reach outside the materials folder.
  static eng::MaterialPtr Load(const std::string& name, eng::Log* log = nullptr);
  // The same from another assets root (tools, tests); not cached.
  static eng::MaterialPtr LoadFrom(const std::string& assetRoot, const std::string& name,
                                   eng::Log* log = nullptr);
  // Never throws; none for anything but a JSON object with a valid colour.
  static std::optional<eng::Material> Parse(const std::string& name, std::string_view text) noexcept;
  static bool IsSafeName(std::string_view name);
};

}  // namespace game
