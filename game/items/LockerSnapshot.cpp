/*
 * Gathers the locker's state into one JSON object from three sources: active flags of the scene
 * models, the live buttons of the item row, and the key-value store for the outfit. The outfit is
 * therefore the stored one, which can differ from what the model is trying on.
 */
#include "game/items/LockerSnapshot.h"

#include "engine/core/World.h"
#include "engine/io/Json.h"
#include "engine/services/KeyValueStore.h"
#include "game/items/Locker.h"
#include "game/items/LockerButton.h"

namespace game {

nlohmann::ordered_json LockerSnapshot(eng::World& world) {
  nlohmann::ordered_json j;
  Locker* locker = world.FindObjectOfType<Locker>(true);
  // Without a locker the result is JSON null, not an empty object.
  if (!locker) return j;
  j["selectedCategory"] = locker->selectedCategory;
  const char* shown = "none";
  auto up = [](eng::GameObject* o) { return o && o->activeSelf(); };
  // The first active model wins, so a runner and a car both active read as "runner".
  if (up(locker->BodyModel()))
    shown = "runner";
  else if (up(locker->CarRoot()))
    shown = "car";
  else if (up(locker->planes.empty() ? nullptr : locker->planes[0].get()))
    shown = "plane";
  else if (up(locker->TankRoot()))
    shown = "tank";
  j["model"] = shown;
  // Made as arrays up front, so a missing or empty row gives [] and not null.
  nlohmann::ordered_json items = nlohmann::ordered_json::array(), onModel = nlohmann::ordered_json::array();
  if (eng::GameObject* content = locker->submenu ? locker->submenu->content.get() : nullptr)
    for (eng::Transform* child : content->transform.children()) {
      const auto* b = child->gameObject()->GetComponent<LockerButton>();
      // Buttons of the previous category are hidden until the frame ends.
      if (!b || !b->textAsset || !child->gameObject()->activeSelf()) continue;
      items.push_back(b->textAsset->name);
      if (const eng::GameObject* mark = b->onModelMark.get(); mark && mark->activeSelf())
        onModel.push_back(b->textAsset->name);
    }
  j["items"] = items;
  j["onModel"] = onModel;
  const eng::KeyValueStore& prefs = world.prefs();
  nlohmann::ordered_json configuration;  // null
  if (prefs.HasKey(Locker::kConfigurationKey)) {
    configuration = eng::ParseOutsideJson<nlohmann::ordered_json>(prefs.GetString(Locker::kConfigurationKey));
    // A discarded value is no valid JSON and would spoil the dumped text, so null takes its place.
    if (configuration.is_discarded()) configuration = nullptr;
  }
  j["configuration"] = configuration;
  return j;
}

}  // namespace game
