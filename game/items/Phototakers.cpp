#include "game/items/Phototakers.h"

#include "engine/core/World.h"
#include "game/items/Item.h"
#include "game/items/Locker.h"

namespace game {

void Phototakers::WearBasics(Locker& l) {
  for (const auto& list : l.availableLists)
    for (const TextAssetPtr& f : list)
      if (const auto basic = f ? Item::Parse(f->text) : std::nullopt; basic && basic->importance == 0) {
        l.ApplyItem(*f);
        break;
      }
}

void Phototakers::Start() {
  TakePhoto();
}

void Phototakers::TakePhoto() {
  Locker* l = locker.get();
  if (!l || photoIndex >= int(items.size())) {
    done = true;
    return;
  }
  const TextAssetPtr& entry = items[size_t(photoIndex)];  // empty where the catalogue could not read one
  const auto item = entry ? Item::Parse(entry->text) : std::nullopt;
  if (item && item->thumbnail) {
    const TextAsset& file = *entry;
    // The model for the item's category in the basic outfit, then the item itself: the frame being
    // drawn shows it, and no earlier photo's item is still worn.
    l->UpdateButtons(item->Category());
    WearBasics(*l);
    l->ApplyItem(file);
    if (requestCapture) requestCapture(file, *item->thumbnail + ".png");
  }
  if (photoIndex + 1 < int(items.size())) {
    ++photoIndex;
    Invoke(&Phototakers::TakePhoto, interval);
  } else {
    done = true;
  }
}

}  // namespace game
