/*
 * Builds message popups from a template and reads the open ones back out of the scene. Both
 * directions find the title, message and picture by child index, so the template's child order
 * must match the constants here. No list of popups is kept: OpenPopups searches for GenericPopup
 * components and sorts what it finds by drawing order.
 */
#include "game/ui/PopupManager.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/io/PictureInfo.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/ui/GenericPopup.h"

namespace game {

namespace {
constexpr int kTitleChild = 2;
constexpr int kMessageChild = 3;

eng::Text* TextOf(eng::Transform* t) {
  return t ? t->gameObject()->GetComponent<eng::Text>() : nullptr;
}
eng::Transform* LastChild(eng::GameObject* o) {
  return o->transform.GetChild(o->transform.childCount() - 1);
}
}  // namespace

void PopupManager::CreatePopup(const std::string& title, const std::string& message, eng::GameObject* canvas,
                               glm::vec4 titleColor, const std::optional<std::string>& picture) {
  if (!popupTemplate || !canvas) {
    world().log.Info("Popup: no template or canvas for \"" + title + "\"");
    return;
  }
  eng::GameObject* popup = world().Instantiate(popupTemplate, &canvas->transform);
  if (!popup) return;
  if (eng::Text* t = TextOf(popup->transform.GetChild(kTitleChild))) {
    t->text = title;
    t->color = titleColor;
  }
  if (eng::Text* m = TextOf(popup->transform.GetChild(kMessageChild))) m->text = message;
  popup->transform.SetParent(&canvas->transform, false);
  popup->transform.localScale = {1.0f, 1.0f, 0.0f};
  popup->transform.localPosition = {0.0f, 0.0f, 0.0f};
  // The last sibling is drawn over the canvas's other children.
  popup->transform.SetAsLastSibling();
  if (picture) {
    eng::Transform* last = LastChild(popup);
    auto* image = last ? last->gameObject()->GetComponent<eng::Image>() : nullptr;
    if (image) {
      image->picture = *picture;
      // If the size cannot be read, the picture still shows, at the size the template gave it.
      if (auto size = eng::PictureSize(*picture))
        if (auto* rt = last->gameObject()->GetComponent<eng::RectTransform>()) rt->size = glm::vec2(*size);
      // OpenPopups takes an active last child as the sign that the popup has a picture.
      last->gameObject()->SetActive(true);
    }
  }
}

// The search starts at the panel itself and the nearest canvas wins. A null panel, or one under no
// canvas, gives null, which CreatePopup logs and turns down.
eng::GameObject* PopupManager::CanvasOf(eng::GameObject* panel) {
  for (eng::Transform* t = panel ? &panel->transform : nullptr; t; t = t->parent())
    if (t->gameObject()->GetComponent<eng::Canvas>()) return t->gameObject();
  return nullptr;
}

std::vector<PopupManager::OpenPopup> PopupManager::OpenPopups(const eng::World& world) {
  struct Keyed {
    int canvasOrder;
    std::vector<int> path;  // sibling indices from the root down
    OpenPopup popup;
  };
  std::vector<Keyed> found;
  for (GenericPopup* g : world.FindObjectsOfType<GenericPopup>()) {
    eng::GameObject* o = g->gameObject();
    // Destruction waits for the end of the frame, so a popup closed in this frame may still turn
    // up in the search.
    if (o->destroyed()) continue;
    Keyed k{0, {}, {o, "", "", std::nullopt}};
    for (eng::Transform* t = &o->transform; t; t = t->parent()) {
      // The walk goes upwards, so each index is put in front to make the path read from the root
      // down.
      k.path.insert(k.path.begin(), t->GetSiblingIndex());
      // Each canvas met on the way up replaces the one before, so the outermost canvas decides the
      // order.
      if (auto* c = t->gameObject()->GetComponent<eng::Canvas>()) k.canvasOrder = c->sortOrder;
    }
    if (eng::Text* t = TextOf(o->transform.GetChild(kTitleChild))) k.popup.title = t->text;
    if (eng::Text* m = TextOf(o->transform.GetChild(kMessageChild))) k.popup.message = m->text;
    if (eng::Transform* last = LastChild(o); last && last->gameObject()->activeSelf())
      if (auto* img = last->gameObject()->GetComponent<eng::Image>()) k.popup.picture = img->picture;
    found.push_back(std::move(k));
  }
  // Drawn later is in front: a higher canvas order, then a later place in the tree.
  std::sort(found.begin(), found.end(), [](const Keyed& a, const Keyed& b) {
    if (a.canvasOrder != b.canvasOrder) return a.canvasOrder > b.canvasOrder;
    // Paths compare index by index: {0, 4, 2} comes ahead of {0, 4, 1}, and a nested {0, 4, 1}
    // ahead of its parent {0, 4}.
    return a.path > b.path;
  });
  std::vector<OpenPopup> out;
  for (auto& k : found) out.push_back(std::move(k.popup));
  return out;
}

}  // namespace game
