/*
 * Converts the outfit to JSON text and back, and cleans material names. Reading is all or nothing:
 * one member of the wrong type rejects the whole record, while an absent or null member leaves its
 * field empty.
 */
#include "game/items/LockerConfiguration.h"

#include <nlohmann/json.hpp>

#include "engine/io/Json.h"

namespace game {

namespace {

using Json = nlohmann::ordered_json;

// True means the caller may go on, not that a value was read; false is kept for a value of another
// type.
bool ReadText(const Json& obj, const char* key, std::string& out) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

}  // namespace

std::string LockerConfiguration::ToJson() const {
  Json j;
  j["bodyMaterials"] = bodyMaterials;
  j["carMaterial"] = carMaterial;
  j["planeMaterial"] = planeMaterial;
  j["tankMaterial"] = tankMaterial;
  // The replace handler writes U+FFFD for invalid UTF-8, where the default one would throw.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<LockerConfiguration> LockerConfiguration::Parse(std::string_view text) noexcept {
  try {
    const Json j = eng::ParseOutsideJson<Json>(text);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    LockerConfiguration c;
    if (auto it = j.find("bodyMaterials"); it != j.end() && !it->is_null()) {
      if (!it->is_array()) return std::nullopt;
      for (const Json& m : *it) {
        if (!m.is_string()) return std::nullopt;
        c.bodyMaterials.push_back(m.get<std::string>());
      }
    }
    if (!ReadText(j, "carMaterial", c.carMaterial) || !ReadText(j, "planeMaterial", c.planeMaterial) ||
        !ReadText(j, "tankMaterial", c.tankMaterial))
      return std::nullopt;
    return c;
  } catch (...) {
    return std::nullopt;
  }
}

std::string LockerConfiguration::StripInstance(std::string name) {
  static const std::string suffix = " (Instance)";
  // Searching again from the erase position catches repeats: "Skin (Instance) (Instance)" loses 11
  // characters at 4 twice and ends as "Skin".
  for (size_t at = name.find(suffix); at != std::string::npos; at = name.find(suffix, at))
    name.erase(at, suffix.size());
  return name;
}

}  // namespace game
