#include "game/items/Shop.h"

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "game/items/Locker.h"

namespace game {

namespace {
// Labels of a skin not yet owned (applying one makes it owned; the skins cost nothing).
constexpr const char* kWearText = "Wear";
constexpr const char* kNewText = "Free";

void SetText(const eng::Handle<eng::Text>& t, const std::string& text) {
  if (eng::Text* w = t.get()) w->text = text;
}
}  // namespace

Shop::Shop() {
  skinNames = {"Blue", "Red", "Green"};
}

void Shop::Start() {
  Buy("Blue");  // the blue skin is always owned
  ChangeShirtPic(0);
  eng::KeyValueStore& prefs = world().prefs();
  if (!prefs.HasKey("skin")) return;
  const int stored = prefs.GetInt("skin", 0);
  if (stored < 0 || stored >= kSkinCount) {
    // Not a skin of ours: the runner keeps its look and the stored value is left for the player to replace.
    world().log.Info("Shop: stored skin " + std::to_string(stored) + " is not a skin; ignored");
    return;
  }
  shownSkin = stored;
  ChangeShirtPic(shownSkin);
  // Once in the outfit the skin is worn from there, so a look chosen in the locker later is not undone.
  if (!locker || !prefs.HasKey(kSkinInOutfitKey)) ApplyShirt();
}

void Shop::Right() {
  shownSkin = shownSkin >= kSkinCount - 1 ? 0 : shownSkin + 1;
  ChangeShirtPic(shownSkin);
}

void Shop::Left() {
  shownSkin = shownSkin <= 0 ? kSkinCount - 1 : shownSkin - 1;
  ChangeShirtPic(shownSkin);
}

void Shop::ChangeShirtPic(int number) {
  if (number < 0 || number >= kSkinCount) return;
  const std::string* pictures[kSkinCount] = {&blue, &red, &green};
  SetText(itemLabel, skinNames[size_t(number)]);
  if (eng::Image* pic = shirtPic.get()) pic->picture = *pictures[number];
  // Blue is free and always owned; the others read as new until first worn.
  const bool owned = number == 0 || SkinOwned(skinNames[size_t(number)]);
  SetText(selectText, owned ? "Select" : kWearText);
  SetText(tprice, owned ? "Owned" : kNewText);
}

void Shop::ApplyShirt() {
  if (shownSkin < 0 || shownSkin >= kSkinCount) return;
  const auto at = size_t(shownSkin);
  const eng::MaterialPtr headMaterial = at < head_materials.size() ? head_materials[at] : nullptr;
  const eng::MaterialPtr bodyMaterial = at < body_materials.size() ? body_materials[at] : nullptr;
  if (Locker* l = locker.get()) {
    std::vector<std::pair<std::string, std::string>> parts;
    if (eng::MeshRenderer* head = sk.head.get(); head && headMaterial)
      parts.emplace_back(head->gameObject()->name, headMaterial->name);
    if (eng::MeshRenderer* body = sk.body.get(); body && bodyMaterial)
      parts.emplace_back(body->gameObject()->name, bodyMaterial->name);
    l->WearOnBody(parts);
    world().prefs().SetInt(kSkinInOutfitKey, 1);
  } else {
    if (eng::MeshRenderer* head = sk.head.get(); head && headMaterial) head->material = headMaterial;
    if (eng::MeshRenderer* body = sk.body.get(); body && bodyMaterial) body->material = bodyMaterial;
  }
  if (!SkinOwned(skinNames[at])) {
    Buy(skinNames[at]);
    SetText(selectText, "Select");
  }
  world().prefs().SetInt("skin", shownSkin);
}

bool Shop::SkinOwned(const std::string& name) const {
  const eng::KeyValueStore& prefs = world().prefs();
  return prefs.HasKey(name) && prefs.GetInt(name, 0) == 1;
}

void Shop::Buy(const std::string& name) {
  world().prefs().SetInt(name, 1);
  SetText(tprice, "Owned");
}

void Shop::SwitchToShirt() {
  ChangeShirtPic(shownSkin);
  if (eng::GameObject* page = skinPanel.get()) page->SetActive(true);
}

}  // namespace game
