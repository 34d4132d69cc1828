#pragma once
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Prefab.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"
#include "game/items/CloudLink.h"
#include "game/items/Item.h"
#include "game/items/LockerConfiguration.h"
#include "game/items/Sync.h"
#include "game/items/TextAsset.h"

namespace game {

class UIManager;

// The locker: holds the catalogue's seven lists, fills the locker panel with the items the player
// may wear, puts items and the stored outfit on every runner and vehicle model, and merges progress
// with the cloud saved game.
class Locker : public eng::Component {
 public:
  // Scene-set.
  std::vector<eng::Handle<eng::GameObject>> bodies;  // runner models; [0] is the locker's own
  std::vector<eng::Handle<eng::GameObject>> cars;    // car shells with the two doors as children 0, 1
  std::vector<eng::Handle<eng::GameObject>> planes;  // plane models; [0] is shown and hidden itself
  std::vector<eng::Handle<eng::GameObject>> tanks;   // tank hulls; the tank root is the parent of [0]
  eng::Handle<eng::GameObject> lightning;            // the locker's light
  std::vector<TextAssetPtr> sneakers, tshirts, pants, hair, car, plane, tank;
  eng::Handle<eng::ScrollRect> submenu;  // the row of item buttons
  eng::PrefabPtr
      buttonTemplate;  // an item button: LockerButton, image, picture on child 0, mark on child 1, label on child 2
  std::vector<std::string> colors;  // rarity background pictures, by importance
  eng::Handle<UIManager> uiManager;
  CloudLink playCloudDataManager;     // the cloud save transport
  std::function<void()> refreshShop;  // rebuilds the shop's deals after a cloud merge

  // State.
  std::vector<std::vector<TextAssetPtr>> availableLists;  // the seven lists in category order
  int selectedCategory = 7;                               // 7: none yet; -1: the runner without a category

  static constexpr const char* kConfigurationKey = "configuration";
  static constexpr float kButtonStep = 280.0f;  // item buttons' spacing in the row
  static constexpr float kRowPadding = 35.0f;   // before the first button (the row is 280 n + 70 wide)

  void Awake() override;
  void Start() override;

  void UpdateAvailable();
  void UpdateButtons(int category);
  // Puts an item on the locker's runner, or on every vehicle of its kind. Stores nothing.
  void ApplyItem(const TextAsset& file);
  void ApplyItem(int index);  // entry `index` of the selected category's list
  // Stores the locker runner's and first vehicles' look as the configuration and wears it everywhere.
  void UpdateConfigurationFile();
  void UpdateConfigurationFile(const TextAsset& file);
  // Puts the stored configuration on every model (the runner's start calls it).
  void ApplyConfiguration();
  // Changes the stored outfit on the named body parts only (part name, material name) and wears it
  // everywhere: for looks chosen outside the locker (the skins page), so there is one outfit and the
  // choice made last holds in both places.
  void WearOnBody(const std::vector<std::pair<std::string, std::string>>& partMaterials);
  // A vehicle renderer: one slot, or two for a door part named with "406_" and "door". A material that
  // does not load (a stored name from another version, a damaged outfit) gives the part its default:
  // the material it had in the scene before the locker first changed it, so nothing turns invisible.
  void ApplyMaterial(eng::MeshRenderer* renderer, const std::string& name);
  // A body part: the material becomes its only one (the same default when it does not load).
  void ApplyPartMaterial(eng::MeshRenderer* renderer, const std::string& name);
  void UpdateLockerPart(eng::GameObject* target);  // shows one model, hides the others
  // True when the locker's own model has the item on now (its first part or its vehicle).
  bool IsOnModel(const Item& item) const;
  // Shows the mark (child 1 of an item button) on the buttons of the items the model has on.
  void MarkItemsOnModel();

  // Cloud merge: load, merge into local progress, upload the merged state, refresh the shop.
  void Syncronise();
  void OnCloudDataLoaded(const std::optional<std::string>& text);
  // Merges a cloud record into local progress (ownership union, larger distance and gems). False
  // when the merge must stop here: a readable-looking record that is not one. An `items` text shorter
  // than the catalogue owns nothing past its end.
  bool Restore(const std::string& text);
  void SaveItems();  // uploads local progress when signed in

  // Helpers for the shop and the panel.
  std::vector<TextAssetPtr> CatalogueInOrder() const;  // the seven lists one after the other
  // "1"/"0" per item in catalogue order; a position whose item could not be read carries the bit of the
  // last cloud record read.
  std::string OwnedItemsText() const;
  Sync LocalRecord() const;  // what a merge uploads; positions past the catalogue's end as they came
  static std::optional<std::string> DoorMaterial(const std::string& carMaterial);
  eng::GameObject* CarRoot() const;   // the parent of the parent of cars[0]
  eng::GameObject* TankRoot() const;  // the parent of tanks[0]
  eng::GameObject* BodyModel() const { return bodies.empty() ? nullptr : bodies[0].get(); }
  // The light's angles for each model shown.
  static constexpr float kLightX = 176.5f, kCarLightX = 122.0f, kLightY = -11.82f;

 private:
  char CloudBit(size_t position) const;
  void PaintCar(eng::GameObject* carModel, const std::string& material);
  eng::MaterialPtr MaterialFor(eng::MeshRenderer* renderer, const std::string& name);
  void Apply(const LockerConfiguration& config);
  LockerConfiguration CurrentLook() const;
  void TurnLight(float x);

  std::string cloudItems_;  // `items` of the last cloud record read
  // Each renderer the locker has dressed, with the material it had before: its default.
  struct PartDefault {
    eng::Handle<eng::MeshRenderer> renderer;
    eng::MaterialPtr material;
  };
  std::unordered_map<const eng::MeshRenderer*, PartDefault> defaults_;
};

}  // namespace game
