/*
 * While the shop has a current preview item, Update rebuilds `contents` each frame, asks the
 * circular list which entry is centred and previews that deal. List positions index `contents`,
 * whose values in turn index the shop's deals, so a position is meaningful only until the next
 * rebuild.
 */
#include "game/items/MyListBank.h"

#include <algorithm>

#include "engine/core/World.h"
#include "game/items/ItemShop.h"
#include "game/ui/CircularList.h"

namespace game {

std::string MyListBank::GetListContent(int i) {
  if (i < 0 || i >= int(contents.size())) return "";
  return std::to_string(contents[size_t(i)]);
}

int MyListBank::GetIndex(int i) {
  return i < 0 || i >= int(contents.size()) ? -1 : contents[size_t(i)];
}

void MyListBank::GetSelectedContentID(int id) {
  world().log.Debug("Selected content ID: " + std::to_string(id) + ", Content: " + GetListContent(id));
}

void MyListBank::Refresh() {
  ItemShop* shop = itemShop.get();
  if (!shop) return;
  std::vector<int> unowned;
  size_t start = 0;
  for (int i = int(shop->textAsset.size()) - 1; i >= 0; --i) {
    const TextAssetPtr& deal = shop->textAsset[size_t(i)];
    // Deals are matched by name, here and for the pressed one, so equal names count as the same
    // deal.
    const bool kept = kept_ && deal && deal->name == kept_->name;
    if (!deal || (shop->IsOwned(*deal) && !kept)) continue;
    unowned.push_back(i);
    // The position just pushed; if the pressed deal is not listed, start stays 0 and the order is
    // unrotated.
    if (shop->enteredPreivewItem && deal->name == shop->enteredPreivewItem->name) start = unowned.size() - 1;
  }
  contents.resize(unowned.size());
  // With five deals, 1 owned and 3 pressed, unowned is 4, 3, 2, 0 and start is 1, giving 3, 2, 0,
  // 4.
  for (size_t i = 0; i < unowned.size(); ++i) contents[i] = unowned[(start + i) % unowned.size()];
}

void MyListBank::Update() {
  ItemShop* shop = itemShop.get();
  if (!shop || !shop->currentPreviewItem) return;
  Refresh();
  CircularList* l = list.get();
  int centred = l ? l->GetCenteredContentID() : 0;
  // While the list is still moving the centre may be passing over other entries, so the kept deal
  // is released only once it settles.
  if (kept_ && l && l->Settled()) {
    int at = -1;
    for (size_t i = 0; i < contents.size(); ++i)
      if (contents[i] >= 0 && size_t(contents[i]) < shop->textAsset.size() &&
          shop->textAsset[size_t(contents[i])] && shop->textAsset[size_t(contents[i])]->name == kept_->name)
        at = int(i);
    if (at != centred && centred >= 0) {
      // The player moved on: the owned deal leaves the list, which stays on the deal moved to.
      const int target = contents[size_t(centred)];
      // Cleared before Refresh, which would otherwise list the owned deal again. The target was
      // saved as a shop index because removing an entry shifts positions; its new position is
      // looked up afterwards, with 0 if it is gone.
      kept_ = nullptr;
      Refresh();
      const auto it = std::find(contents.begin(), contents.end(), target);
      centred = it == contents.end() ? 0 : int(it - contents.begin());
      l->SetCentre(centred);
    }
  }
  // Nothing left to preview once every deal is owned.
  if (centred < 0 || centred >= int(contents.size())) return;
  const int deal = contents[size_t(centred)];
  if (deal >= 0 && deal < int(shop->textAsset.size())) shop->PreviewItem(shop->textAsset[size_t(deal)]);
}

}  // namespace game
