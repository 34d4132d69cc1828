#pragma once
#include <vector>

#include "engine/core/Handle.h"
#include "game/items/TextAsset.h"
#include "game/ui/ListBank.h"

namespace game {

class CircularList;
class ItemShop;

// Feeds the shop's circular list with the deals the player does not own yet, starting from the one
// pressed; the deal in the centre of the list is the one previewed.
class MyListBank : public ListBank {
 public:
  std::vector<int> contents{0};  // indices into the shop's deals
  eng::Handle<CircularList> list;
  eng::Handle<ItemShop> itemShop;

  int GetListLength() override { return int(contents.size()); }
  std::string GetListContent(int i) override;
  int GetIndex(int i) override;  // -1 outside the list
  void GetSelectedContentID(int id) override;

  // Rebuilds `contents`: the unowned deals from the last to the first, rotated so the pressed deal leads.
  // A deal kept in place stays among them, owned or not.
  void Refresh();
  // Keeps a deal just bought in its place in the list until the list settles on another entry.
  void KeepInPlace(const TextAssetPtr& deal) { kept_ = deal; }
  const TextAssetPtr& kept() const { return kept_; }
  void OnEnable() override { kept_ = nullptr; }
  void Update() override;

 private:
  TextAssetPtr kept_;
};

}  // namespace game
