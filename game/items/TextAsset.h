#pragma once
#include <memory>
#include <string>

namespace game {

// A shipped text file as the game refers to it: its name (the file name without extension) and
// its whole text. Catalogue items are identified by this name.
struct TextAsset {
  std::string name;
  std::string text;
};

using TextAssetPtr = std::shared_ptr<const TextAsset>;

}  // namespace game
