/*
 * Turns a material name into a shared material read from a small JSON file. Load looks in a
 * process-wide cache first; on a miss LoadFrom checks the name, reads the file and hands the text
 * to Parse, which checks the members before using them. A failure at any step ends as a null
 * pointer rather than an exception from the parser.
 */
#include "game/items/ShopMaterials.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/io/Assets.h"
#include "engine/io/FileRead.h"
#include "engine/io/Json.h"

namespace game {

namespace {

using Json = nlohmann::json;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each pass takes two hex digits, so 7 characters fill three channels and 9 fill four; without the
// last pair alpha stays 1. "#FF000080" gives 1, 0, 0 and 128 / 255, about 0.5.
std::optional<glm::vec4> ParseColor(const std::string& s) {
  if (s.size() != 7 && s.size() != 9) return std::nullopt;
  if (s[0] != '#') return std::nullopt;
  float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    const int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channels[i] = float(hi * 16 + lo) / 255.0f;
  }
  return glm::vec4(channels[0], channels[1], channels[2], channels[3]);
}

struct Cache {
  std::mutex mutex;
  std::unordered_map<std::string, eng::MaterialPtr> materials;  // null remembers a failed load
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

bool ShopMaterials::IsSafeName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::optional<eng::Material> ShopMaterials::Parse(const std::string& name, std::string_view text) noexcept {
  // An exception leaving a noexcept function ends the process, so whatever the JSON library or an
  // allocation throws becomes an empty result.
  try {
    const Json j = eng::ParseOutsideJson<Json>(text);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    auto color = j.find("color");
    if (color == j.end() || !color->is_string()) return std::nullopt;
    const auto rgba = ParseColor(color->get<std::string>());
    if (!rgba) return std::nullopt;
    eng::Material m;
    m.name = name;
    m.color = *rgba;
    if (auto tex = j.find("texture"); tex != j.end() && !tex->is_null()) {
      if (!tex->is_string()) return std::nullopt;
      m.texture = tex->get<std::string>();
    }
    // Transparency follows from alpha alone: "FE" (254 / 255) already makes the material
    // transparent and double-sided.
    m.transparent = m.color.w < 1.0f;
    m.doubleSided = m.transparent;
    return m;
  } catch (...) {
    return std::nullopt;
  }
}

eng::MaterialPtr ShopMaterials::LoadFrom(const std::string& assetRoot, const std::string& name,
                                         eng::Log* log) {
  if (!IsSafeName(name)) {
    // The rejected name can be of any length, so only its first 80 characters are logged.
    if (log) log->Info("Material name not accepted: \"" + name.substr(0, 80) + "\"");
    return nullptr;
  }
  const std::string path = assetRoot + "/Shop/Materials/" + name + ".json";
  std::string text;
  if (!eng::ReadTextAsset(path, text)) {
    if (log) log->Info("Material not found: Shop/Materials/" + name);
    return nullptr;
  }
  auto m = Parse(name, text);
  if (!m) {
    if (log) log->Info("Material not readable: Shop/Materials/" + name);
    return nullptr;
  }
  return std::make_shared<eng::Material>(*m);
}

eng::MaterialPtr ShopMaterials::Load(const std::string& name, eng::Log* log) {
  Cache& cache = TheCache();
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto it = cache.materials.find(name);
    if (it != cache.materials.end()) return it->second;
  }
  // The file is read with the mutex released, so a slow load does not hold up callers asking for
  // cached names.
  eng::MaterialPtr m = LoadFrom(eng::AssetRoot(), name, log);
  std::lock_guard<std::mutex> lock(cache.mutex);
  // Unsafe names are not remembered: they would let stored junk grow the cache.
  if (IsSafeName(name)) cache.materials.emplace(name, m);
  return m;
}

}  // namespace game
