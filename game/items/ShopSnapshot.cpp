/*
 * Collects what the item shop currently shows into one JSON object, reading the ItemShop, its grid
 * of deal buttons, its preview list and the shared day number. It only reads, so taking a snapshot
 * leaves the shop's own state as it was.
 */
#include "game/items/ShopSnapshot.h"

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/items/ItemShop.h"
#include "game/items/MyListBank.h"
#include "game/items/TimeManager.h"
#include "game/ui/CircularList.h"

namespace game {

nlohmann::ordered_json ShopSnapshot(eng::World& world) {
  eng::GameObject* o = world.Find("ItemShop");
  ItemShop* shop = o ? o->GetComponent<ItemShop>() : nullptr;
  if (!shop) return nullptr;
  nlohmann::ordered_json j;
  j["day"] = TimeManager::shared(world).day;
  nlohmann::ordered_json deals = nlohmann::ordered_json::array();
  for (const TextAssetPtr& d : shop->textAsset) deals.push_back(d ? d->name : "");
  j["deals"] = deals;
  j["title"] = shop->todayDealsInfoText ? shop->todayDealsInfoText->text : "";
  // Stays an empty array when there is no grid or the grid has no RectTransform.
  nlohmann::ordered_json size = nlohmann::ordered_json::array();
  nlohmann::ordered_json owned = nlohmann::ordered_json::array();
  if (eng::GameObject* grid = shop->forSaleButtons.get()) {
    if (const auto* rt = grid->GetComponent<eng::RectTransform>()) size = {rt->size.x, rt->size.y};
    for (eng::Transform* child : grid->transform.children()) {
      eng::GameObject* b = child->gameObject();
      // A destroyed button can still be among the children, and counting it would report a deal
      // that is gone.
      if (b->destroyed()) continue;
      // The button's fourth child being switched off is what marks the deal as owned; a button
      // without that child is not listed.
      eng::Transform* marker = child->GetChild(3);
      if (marker && !marker->gameObject()->activeSelf()) owned.push_back(b->name);
    }
  }
  j["dealContainer"] = size;
  j["previewItem"] =
      shop->currentPreviewItem ? nlohmann::ordered_json(shop->currentPreviewItem->name) : nullptr;
  j["price"] = shop->price ? shop->price->text : "";
  j["countdown"] = shop->flagText ? shop->Countdown() : "";
  j["owned"] = owned;
  MyListBank* bank = shop->myListBank.get();
  j["previewOpen"] = bank && bank->gameObject()->activeInHierarchy();
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  int centre = -1;
  if (bank) {
    // Contents are positions in the deals; one that is out of range or points at an empty deal is
    // skipped, so this list can be shorter than contents.
    for (int index : bank->contents)
      if (index >= 0 && index < int(shop->textAsset.size()) && shop->textAsset[size_t(index)])
        list.push_back(shop->textAsset[size_t(index)]->name);
    if (CircularList* l = bank->list.get()) centre = l->GetCenteredContentID();
  }
  j["list"] = list;
  j["listCentre"] = centre;
  return j;
}

}  // namespace game
