#include "game/items/Catalogue.h"

#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Log.h"
#include "engine/io/Assets.h"
#include "engine/io/FileRead.h"
#include "engine/io/Json.h"
#include "game/items/ShopMaterials.h"

namespace game {

CategoryLists Catalogue::Load(eng::Log& log) {
  return LoadFrom(eng::AssetRoot(), log);
}

CategoryLists Catalogue::LoadFrom(const std::string& assetRoot, eng::Log& log) {
  CategoryLists lists;
  const std::string indexPath = assetRoot + "/Shop/Items/Catalogue.json";
  std::string indexText;
  if (!eng::ReadTextAsset(indexPath, indexText)) {
    log.Info("Catalogue not found: Shop/Items/Catalogue.json");
    return lists;
  }
  const nlohmann::json index = eng::ParseOutsideJson(indexText);
  if (index.is_discarded() || !index.is_object()) {
    log.Info("Catalogue not readable: Shop/Items/Catalogue.json");
    return lists;
  }
  std::set<std::string> seen;  // names are unique across the seven lists
  for (int c = 0; c < Item::kCategoryCount; ++c) {
    const std::string folder = Item::CategoryNames()[size_t(c)];
    auto names = index.find(folder);
    if (names == index.end() || !names->is_array()) continue;
    for (const auto& entry : *names) {
      // Every listed entry holds its place in the catalogue order, read or not: the cloud record counts
      // positions. An entry that cannot be used stays empty there (never shown, never for sale).
      TextAssetPtr& slot = lists[size_t(c)].emplace_back();
      // Names become paths and stored keys: the same rule as material names keeps them plain.
      if (!entry.is_string() || !ShopMaterials::IsSafeName(entry.get<std::string>())) {
        log.Info("Catalogue entry left out in " + folder + ": not a plain item name");
        continue;
      }
      const std::string name = entry.get<std::string>();
      if (!seen.insert(name).second) {
        log.Info("Catalogue entry left out in " + folder + ": " + name + " is listed twice");
        continue;
      }
      const std::string relative = "Shop/Items/" + folder + "/" + name;
      auto asset = std::make_shared<TextAsset>();
      asset->name = name;
      if (!eng::ReadTextAsset(assetRoot + "/" + relative + ".json", asset->text)) {
        log.Info("Catalogue item left out: " + relative + " is missing");
        continue;
      }
      std::string why;
      const auto item = Item::Parse(asset->text, &why);
      if (!item) {
        log.Info("Catalogue item left out: " + relative + " " + why);
        continue;
      }
      if (item->Category() != c) {
        log.Info("Catalogue item left out: " + relative + " dresses \"" + item->partName.front() +
                 "\", not this category");
        continue;
      }
      slot = std::move(asset);
    }
  }
  return lists;
}

std::vector<TextAssetPtr> Catalogue::InOrder(const CategoryLists& lists) {
  std::vector<TextAssetPtr> all;
  for (const auto& list : lists) all.insert(all.end(), list.begin(), list.end());
  return all;
}

}  // namespace game
