#pragma once
#include <array>
#include <string>
#include <vector>

#include "game/items/Item.h"
#include "game/items/TextAsset.h"

namespace eng {
class Log;
}

namespace game {

// The seven category lists of catalogue files, in category order; an entry that could not be read is
// empty (null) and holds its place.
using CategoryLists = std::array<std::vector<TextAssetPtr>, Item::kCategoryCount>;

// Reads the shipped catalogue: "Shop/Items/Catalogue.json" names the items of each category in
// catalogue order (a stored format: the cloud record and the daily deals follow it, so items are
// only ever appended), and each item is "Shop/Items/<category>/<name>.json".
class Catalogue {
 public:
  // A file that is missing, not JSON, without part names or filed under the wrong category (or an
  // entry that is not a plain name, or a name listed again) is reported in `log` and left out, but keeps
  // its position as an empty entry, so the items after it keep theirs.
  static CategoryLists Load(eng::Log& log);
  static CategoryLists LoadFrom(const std::string& assetRoot, eng::Log& log);
  // Every item in catalogue order: the seven lists one after the other.
  static std::vector<TextAssetPtr> InOrder(const CategoryLists& lists);
};

}  // namespace game
