#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/items/TextAsset.h"

namespace game {

class Locker;

// The photo component of the thumbnails tool: puts one item after another on the locker's models
// and asks for a picture of each. Not part of the game's scenes.
class Phototakers : public eng::Component {
 public:
  eng::Handle<Locker> locker;
  int photoIndex = 0;
  std::vector<TextAssetPtr> items;  // photographed in this order
  // Called with the item and the picture's path under the output folder ("<thumbnail>.png"); the
  // picture is taken once the current frame has been drawn.
  std::function<void(const TextAsset& item, const std::string& path)> requestCapture;
  float interval = 1.0f;  // seconds between photos
  bool done = false;

  void Start() override;
  void TakePhoto();

 private:
  static void WearBasics(Locker& l);  // the first free item of every category
};

}  // namespace game
