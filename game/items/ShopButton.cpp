#include "game/items/ShopButton.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "game/items/ItemShop.h"
#include "game/items/Locker.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// The file name of a picture path without folders or extension: "Shop/Thumbnails/Shoes/Red.png" -> "Red".
std::string PictureFileName(const std::string& picture) {
  const size_t slash = picture.find_last_of('/');
  std::string name = slash == std::string::npos ? picture : picture.substr(slash + 1);
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
  return name;
}
}  // namespace

int ShopButton::TextAssetToButton() const {
  if (!textAsset) return -1;
  const std::optional<Item> item = Item::Parse(textAsset->text);
  return item ? item->Category() : -1;
}

void ShopButton::OnClick() {
  eng::World& w = world();
  w.log.Debug("CLICKED" + gameObject()->name);
  if (!textAsset) return;
  if (Item::IsOwned(w.prefs(), textAsset->name)) {
    if (eng::Button* b = BACK.get()) b->Invoke();
    if (eng::Button* b = lockerEnableFromMenu.get()) b->Invoke();
    const int category = TextAssetToButton();
    Locker* l = locker.get();
    if (l) {
      l->UpdateAvailable();
      l->UpdateButtons(category);
    }
    if (eng::GameObject* tabs = categoryButtonsPanel.get())
      if (eng::Transform* tab = tabs->transform.GetChild(category))
        if (auto* b = tab->gameObject()->GetComponent<eng::Button>()) b->Invoke();
    if (l) l->ApplyItem(*textAsset);
    if (eng::GameObject* uiObject = w.Find("UI"))
      if (UIManager* ui = uiObject->GetComponent<UIManager>()) ui->Schedule(this);
    return;
  }
  if (eng::Button* b = button2.get()) b->Invoke();
  if (ItemShop* shop = itemShop.get()) {
    shop->enteredPreivewItem = textAsset;
    shop->PreviewItem(textAsset);
  }
}

void ShopButton::UpdatePosition() {
  if (!textAsset) return;
  const std::optional<Item> item = Item::Parse(textAsset->text);
  eng::GameObject* row = subcategoryButtonsPanel.get();
  if (!item || !row) return;
  // The picture's name: the piece after the folder.
  const std::string thumbnail = item->thumbnail.value_or("");
  const size_t slash = thumbnail.find('/');
  if (slash == std::string::npos) return;  // no picture name to look for
  const size_t end = thumbnail.find('/', slash + 1);
  const std::string pictureName =
      thumbnail.substr(slash + 1, end == std::string::npos ? std::string::npos : end - slash - 1);
  eng::World& w = world();
  int found = -1;
  // Buttons of the category shown before are still there until the frame ends: they take no place.
  std::vector<eng::Transform*> buttons;
  for (eng::Transform* child : row->transform.children())
    if (!child->gameObject()->destroyed()) buttons.push_back(child);
  w.log.Debug(std::to_string(buttons.size()));
  for (int i = 0; i < int(buttons.size()); ++i) {
    eng::Transform* face = buttons[size_t(i)]->GetChild(0);
    const auto* image = face ? face->gameObject()->GetComponent<eng::Image>() : nullptr;
    const std::string fileName = image ? PictureFileName(image->picture) : "";
    w.log.Debug(std::to_string(found) + " " + pictureName + " " + fileName);
    if (image && Lower(pictureName) == Lower(fileName)) {
      found = i;
      break;
    }
  }
  if (found < 0) return;
  // Only along the row: the row keeps its own height in its view (the tabs' height is another
  // parent's and would put the row out of sight).
  row->transform.localPosition.x = float(kRowStart - kRowStep * found);
}

}  // namespace game
