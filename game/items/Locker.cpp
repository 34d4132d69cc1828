/*
 * Dresses the runner and vehicles, keeps the chosen look in the store, fills the rows of items the
 * player may wear, and merges ownership with a cloud record. The materials on the models are the
 * working state: ApplyItem changes them, CurrentLook reads them back and UpdateConfigurationFile
 * stores them. A cloud exchange started by Syncronise loads first, merges through Restore and then
 * saves. The cloud record knows items only by their position in CatalogueInOrder, so that order
 * matters to all the cloud code.
 */
#include "game/items/Locker.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "game/items/LockerButton.h"
#include "game/items/ShopMaterials.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

// Null in gives null out, as in the two helpers below, so calls can be nested without testing each
// step.
eng::MeshRenderer* RendererOf(const eng::GameObject* o) {
  return o ? o->GetComponent<eng::MeshRenderer>() : nullptr;
}

eng::GameObject* ChildObject(const eng::GameObject* o, int index) {
  if (!o) return nullptr;
  eng::Transform* t = o->transform.GetChild(index);
  return t ? t->gameObject() : nullptr;
}

eng::GameObject* ParentObject(const eng::GameObject* o) {
  if (!o) return nullptr;
  eng::Transform* p = o->transform.parent();
  return p ? p->gameObject() : nullptr;
}

// No object, renderer or material gives an empty name, which CurrentLook stores like any other so
// that later entries keep their position.
std::string MaterialNameOf(const eng::GameObject* o) {
  const eng::MeshRenderer* r = RendererOf(o);
  return r && r->material ? r->material->name : std::string();
}

bool Contains(const std::string& s, const char* part) {
  return s.find(part) != std::string::npos;
}

}  // namespace

void Locker::Awake() {
  // The shop reads the lists before either of us has started.
  UpdateAvailable();
}

void Locker::Start() {
  UpdateAvailable();
}

void Locker::UpdateAvailable() {
  // The position here is the category number that UpdateButtons and ApplyItem(int) use: 0 to 3 are
  // clothes and hair, 4 the car, 5 the plane, 6 the tank.
  availableLists = {sneakers, tshirts, pants, hair, car, plane, tank};
}

// A file's position in this list is its place in the cloud record, so an item added anywhere but
// at the very end shifts the marks of all that follow. Null entries are kept for the same reason.
std::vector<TextAssetPtr> Locker::CatalogueInOrder() const {
  std::vector<TextAssetPtr> all;
  for (const auto* list : {&sneakers, &tshirts, &pants, &hair, &car, &plane, &tank})
    all.insert(all.end(), list->begin(), list->end());
  return all;
}

// ---- models and materials ----

std::optional<std::string> Locker::DoorMaterial(const std::string& carMaterial) {
  if (carMaterial == "NorrikCarDefault") return std::string("NorrikPortiereDefault");
  if (carMaterial == "NorrikCar1") return std::string("NorrikPortiere1");
  if (carMaterial == "NorrikCar2") return std::string("NorrikPortiere2");
  // Our further paint jobs have doors of their own, so a car never keeps the previous paint's doors.
  if (carMaterial == "NorrikCar3") return std::string("NorrikPortiere3");
  if (carMaterial == "NorrikCar4") return std::string("NorrikPortiere4");
  if (carMaterial == "NorrikCar5") return std::string("NorrikPortiere5");
  // Any other name, the empty one included, has no doors of its own, and PaintCar then leaves the
  // doors alone.
  return std::nullopt;
}

eng::GameObject* Locker::CarRoot() const {
  return ParentObject(ParentObject(cars.empty() ? nullptr : cars[0].get()));
}

eng::GameObject* Locker::TankRoot() const {
  return ParentObject(tanks.empty() ? nullptr : tanks[0].get());
}

eng::MaterialPtr Locker::MaterialFor(eng::MeshRenderer* renderer, const std::string& name) {
  // A part's default is what it wore in the scene before the locker first dressed it (a renderer made
  // since at the address of a destroyed one starts afresh).
  PartDefault& d = defaults_[renderer];
  // Has to run before the material is replaced, or the new one would be taken for the default.
  // That is why the dressing in this class goes through ApplyMaterial or ApplyPartMaterial; both
  // also refuse a null renderer, which is dereferenced here.
  if (d.renderer.get() != renderer) d = {eng::Handle<eng::MeshRenderer>(renderer), renderer->material};
  eng::MaterialPtr m = ShopMaterials::Load(name, &world().log);
  // A loaded material wins. If loading failed and the part never had a material, null is returned;
  // otherwise the default below takes over.
  if (m || !d.material) return m;
  // The name can come from a catalogue file or a stored record and may be of any length, so the
  // log gets at most 80 characters of it.
  world().log.Info("Material \"" + name.substr(0, 80) + "\" missing: " + renderer->gameObject()->name +
                   " keeps its own");
  return d.material;
}

void Locker::ApplyMaterial(eng::MeshRenderer* renderer, const std::string& name) {
  if (!renderer) return;
  renderer->material = MaterialFor(renderer, name);
  const std::string& objectName = renderer->gameObject()->name;
  // Both pieces of text must be in the object's name: "406_door" gets 2 slots, "406_body" gets 1.
  // ApplyPartMaterial, used for the runner's parts, sets 1 whatever the name.
  renderer->materialSlots = Contains(objectName, "406_") && Contains(objectName, "door") ? 2 : 1;
}

void Locker::ApplyPartMaterial(eng::MeshRenderer* renderer, const std::string& name) {
  if (!renderer) return;
  renderer->material = MaterialFor(renderer, name);
  renderer->materialSlots = 1;
}

void Locker::PaintCar(eng::GameObject* carModel, const std::string& material) {
  if (!carModel) return;
  ApplyMaterial(RendererOf(carModel), material);
  if (const auto door = DoorMaterial(material)) {
    ApplyMaterial(RendererOf(ChildObject(carModel, 0)), *door);
    ApplyMaterial(RendererOf(ChildObject(carModel, 1)), *door);
  }
}

// Puts an item on the models without storing anything, so it also serves for trying on;
// UpdateConfigurationFile makes it last. Clothing goes on the one body model, a vehicle's paint on
// each model in its list.
void Locker::ApplyItem(const TextAsset& file) {
  std::string why;
  const auto item = Item::Parse(file.text, &why);
  if (!item) {
    world().log.Info("Item " + file.name + " not readable: " + why);
    return;
  }
  if (eng::GameObject* body = BodyModel())
    for (const std::string& part : item->partName)
      for (eng::Transform* child : body->transform.children())
        if (child->gameObject()->name == part)
          ApplyPartMaterial(RendererOf(child->gameObject()), item->materialName);
  // front() needs a non-empty list, which Parse has made sure of.
  const std::string& kind = item->partName.front();
  if (kind == "Tank") {
    for (const auto& t : tanks) ApplyMaterial(RendererOf(t.get()), item->materialName);
  } else if (kind == "Plane") {
    for (const auto& p : planes) ApplyMaterial(RendererOf(p.get()), item->materialName);
  } else if (kind == "Car") {
    for (const auto& c : cars) PaintCar(c.get(), item->materialName);
  }
  MarkItemsOnModel();
}

// Judged by the item's first part and, for vehicles, the first model only. A body part must be a
// direct child, as those are the ones ApplyItem dresses. An item whose material failed to load
// normally does not match, because the part then wears its default under another name.
bool Locker::IsOnModel(const Item& item) const {
  if (item.partName.empty()) return false;
  const std::string& kind = item.partName.front();
  const eng::GameObject* model = nullptr;
  if (kind == "Car")
    model = cars.empty() ? nullptr : cars[0].get();
  else if (kind == "Plane")
    model = planes.empty() ? nullptr : planes[0].get();
  else if (kind == "Tank")
    model = tanks.empty() ? nullptr : tanks[0].get();
  else if (eng::GameObject* body = BodyModel())
    if (eng::Transform* part = body->transform.Find(kind); part && part->parent() == &body->transform)
      model = part->gameObject();
  return model && MaterialNameOf(model) == item.materialName;
}

void Locker::MarkItemsOnModel() {
  eng::GameObject* content = submenu ? submenu->content.get() : nullptr;
  if (!content) return;
  for (eng::Transform* child : content->transform.children()) {
    const auto* button = child->gameObject()->GetComponent<LockerButton>();
    eng::GameObject* mark = button ? button->onModelMark.get() : nullptr;
    // Children of the row that are not locker buttons, or have no file or mark, are passed over.
    if (!button || !button->textAsset || !mark) continue;
    const auto item = Item::Parse(button->textAsset->text);
    mark->SetActive(item && IsOnModel(*item));
  }
}

// The index counts within the category's whole list and not along the row on screen, where items
// not owned are left out.
void Locker::ApplyItem(int index) {
  if (selectedCategory < 0 || selectedCategory >= int(availableLists.size())) return;
  const auto& list = availableLists[size_t(selectedCategory)];
  if (index < 0 || index >= int(list.size()) || !list[size_t(index)]) return;
  ApplyItem(*list[size_t(index)]);
}

LockerConfiguration Locker::CurrentLook() const {
  LockerConfiguration c;
  if (eng::GameObject* body = BodyModel()) {
    const int count = body->transform.childCount();
    // The last child is the rig and not a garment, so a body with 8 children gives 7 names. A body
    // without children gives none, since the limit is then -1.
    for (int k = 0; k < count - 1; ++k) c.bodyMaterials.push_back(MaterialNameOf(ChildObject(body, k)));
  }
  c.carMaterial = MaterialNameOf(cars.empty() ? nullptr : cars[0].get());
  c.tankMaterial = MaterialNameOf(tanks.empty() ? nullptr : tanks[0].get());
  c.planeMaterial = MaterialNameOf(planes.empty() ? nullptr : planes[0].get());
  return c;
}

void Locker::UpdateConfigurationFile() {
  // The look is read from the first model of each kind, and the Apply below spreads it to all the
  // others.
  const LockerConfiguration look = CurrentLook();
  world().prefs().SetString(kConfigurationKey, look.ToJson());
  // Worn from the record just built rather than read back: a store that could not save must not
  // send us round again.
  Apply(look);
}

void Locker::UpdateConfigurationFile(const TextAsset& file) {
  // If the file cannot be read, this changes nothing and the look already on the models is stored.
  ApplyItem(file);
  UpdateConfigurationFile();
}

void Locker::ApplyConfiguration() {
  eng::KeyValueStore& prefs = world().prefs();
  // On a first run the outfit the models wear in the scene becomes the stored one.
  if (!prefs.HasKey(kConfigurationKey)) {
    UpdateConfigurationFile();
    return;
  }
  const auto config = LockerConfiguration::Parse(prefs.GetString(kConfigurationKey));
  // The unreadable text stays in the store here; it is replaced only when a look is next saved.
  if (!config) {
    world().log.Info("Stored configuration not readable; the outfit stays as it is");
    return;
  }
  Apply(*config);
}

void Locker::WearOnBody(const std::vector<std::pair<std::string, std::string>>& partMaterials) {
  // On a first run this call also creates the record.
  ApplyConfiguration();  // the stored look first (not a try-on): only the named parts change
  if (eng::GameObject* body = BodyModel())
    for (const auto& [part, material] : partMaterials)
      for (eng::Transform* child : body->transform.children())
        if (child->gameObject()->name == part) ApplyPartMaterial(RendererOf(child->gameObject()), material);
  UpdateConfigurationFile();
  MarkItemsOnModel();
}

// Body materials go by child index, so a stored look fits only while the order of the parts stays
// the same. Nothing is written to the store here, which lets both UpdateConfigurationFile and
// ApplyConfiguration end in this method without calling each other in a circle.
void Locker::Apply(const LockerConfiguration& config) {
  for (size_t k = 0; k < config.bodyMaterials.size(); ++k) {
    const std::string name = LockerConfiguration::StripInstance(config.bodyMaterials[k]);
    for (const auto& b : bodies)
      // A record from an older model may list more parts than this one has, or reach the rig.
      if (eng::GameObject* body = b.get(); body && int(k) < body->transform.childCount() - 1)
        ApplyPartMaterial(RendererOf(ChildObject(body, int(k))), name);
  }
  const std::string carMaterial = LockerConfiguration::StripInstance(config.carMaterial);
  for (const auto& c : cars) PaintCar(c.get(), carMaterial);
  const std::string planeMaterial = LockerConfiguration::StripInstance(config.planeMaterial);
  for (const auto& p : planes) ApplyMaterial(RendererOf(p.get()), planeMaterial);
  const std::string tankMaterial = LockerConfiguration::StripInstance(config.tankMaterial);
  for (const auto& t : tanks) ApplyMaterial(RendererOf(t.get()), tankMaterial);
}

void Locker::TurnLight(float x) {
  if (eng::GameObject* light = lightning.get()) light->transform.SetLocalEulerAngles({x, kLightY, 0.0f});
}

void Locker::UpdateLockerPart(eng::GameObject* target) {
  eng::GameObject* body = BodyModel();
  // Only the runner is left alone when already showing. A vehicle chosen again is hidden, shown
  // and turned to the front once more. This return also skips the light, so UpdateButtons sets
  // that itself.
  if (target && target == body && body->activeSelf()) return;
  eng::GameObject* planeModel = planes.empty() ? nullptr : planes[0].get();
  for (eng::GameObject* model : {body, CarRoot(), planeModel, TankRoot()})
    if (model) model->SetActive(false);
  // A null target, such as the root of a missing vehicle, leaves every model hidden.
  if (target) {
    target->SetActive(true);
    if (eng::GameObject* parent = ParentObject(target))
      parent->transform.SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
  }
  TurnLight(kLightX);
}

// ---- the panel ----

void Locker::UpdateButtons(int category) {
  // Needed here as well, because UpdateLockerPart returns early when the runner is already showing
  // and then does not turn it to the front.
  if (eng::GameObject* parent = ParentObject(BodyModel()))
    parent->transform.SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
  eng::GameObject* content = submenu ? submenu->content.get() : nullptr;
  if (content) {
    // Destroyed at the end of the frame; hidden now so the new row alone shows and takes clicks.
    for (eng::Transform* child : content->transform.children()) {
      child->gameObject()->SetActive(false);
      world().Destroy(child->gameObject());
    }
    content->transform.localPosition.x = 0.0f;
  }
  // Set before the returns below, since ApplyItem(int) looks items up by it; with -1 that method
  // does nothing.
  selectedCategory = category;
  if (category == -1) {
    UpdateLockerPart(BodyModel());
    TurnLight(kLightX);
    return;
  }
  if (category >= 0 && category <= 3) {
    UpdateLockerPart(BodyModel());
    TurnLight(kLightX);
  } else if (category == 6) {
    UpdateLockerPart(TankRoot());
    TurnLight(kLightX);
  } else if (category == 5) {
    UpdateLockerPart(planes.empty() ? nullptr : planes[0].get());
    TurnLight(kLightX);
  } else if (category == 4) {
    UpdateLockerPart(CarRoot());
    // Must follow UpdateLockerPart, which ends by turning the light to kLightX.
    TurnLight(kCarLightX);
  }
  if (category < 0 || category >= int(availableLists.size())) return;

  int count = 0;
  const eng::KeyValueStore& prefs = world().prefs();
  for (const TextAssetPtr& file : availableLists[size_t(category)]) {
    if (!file) continue;
    const auto item = Item::Parse(file->text);
    if (!item) continue;
    // Basic items, of importance 0, are listed without being owned.
    if (!Item::IsOwned(prefs, file->name) && item->importance != 0) continue;
    if (!content || !buttonTemplate) continue;
    eng::GameObject* button = world().Instantiate(buttonTemplate, &content->transform);
    button->name = "LockerItem" + std::to_string(count);
    // count rises only for items that get a button, so those left out leave no gap in the row.
    button->transform.localPosition.x = kRowPadding + kButtonStep * float(count);
    if (auto* lb = button->GetComponent<LockerButton>()) {
      lb->textAsset = file;
      lb->locker = this;
    }
    eng::Text* label = nullptr;
    if (eng::GameObject* labelObject = ChildObject(button, 2)) label = labelObject->GetComponent<eng::Text>();
    if (item->thumbnail) {
      if (eng::GameObject* pictureObject = ChildObject(button, 0))
        if (auto* picture = pictureObject->GetComponent<eng::Image>())
          picture->picture = "Shop/Thumbnails/" + *item->thumbnail;
      if (label) label->text.clear();
      // Testing the upper bound is enough, because Parse refuses a negative importance.
      if (auto* background = button->GetComponent<eng::Image>())
        background->picture =
            item->importance < int(colors.size()) ? colors[size_t(item->importance)] : std::string();
    }
    if (label) label->text = Item::DisplayName(file->name);
    ++count;
  }
  if (content)
    if (auto* rt = content->GetComponent<eng::RectTransform>())
      rt->size = {kButtonStep * float(count) + 70.0f, 300.0f};
  // Comes last, since it finds the items through the files just given to the new buttons.
  MarkItemsOnModel();
}

// ---- cloud ----

std::string Locker::OwnedItemsText() const {
  std::string items;
  const eng::KeyValueStore& prefs = world().prefs();
  for (const TextAssetPtr& file : CatalogueInOrder()) {
    // A position this build cannot read keeps the bit the cloud record gave it.
    const size_t p = items.size();
    items += file ? (Item::IsOwned(prefs, file->name) ? '1' : '0') : CloudBit(p);
  }
  return items;
}

// Positions past the end of the last record, and characters other than '1', read as not owned.
char Locker::CloudBit(size_t position) const {
  return position < cloudItems_.size() && cloudItems_[position] == '1' ? '1' : '0';
}

Sync Locker::LocalRecord() const {
  const eng::KeyValueStore& prefs = world().prefs();
  Sync s;
  // With 40 items in this catalogue and 43 in the last cloud record, the first 40 marks come from
  // here and the last 3 are copied by the loop below.
  s.items = OwnedItemsText();
  // Positions past the end of our catalogue (items a newer build appended) go back as they came.
  for (size_t p = s.items.size(); p < cloudItems_.size(); ++p) s.items += CloudBit(p);
  s.metric = prefs.HasKey("metric") ? prefs.GetFloat("metric", 0.0f) : 0.0f;
  s.gems = prefs.HasKey("gem") ? prefs.GetInt("gem", 0) : 0;
  return s;
}

// Saving happens only after the load has answered, so what the cloud holds is merged in before it
// is overwritten.
void Locker::Syncronise() {
  if (!playCloudDataManager.SignedIn() || !playCloudDataManager.loadFromCloud) return;
  // The answer may come after this locker is destroyed, so the callback holds a handle and does
  // nothing when it is empty.
  const eng::Handle<Locker> self(this);
  playCloudDataManager.loadFromCloud([self](std::optional<std::string> text) {
    if (Locker* l = self.get()) l->OnCloudDataLoaded(text);
  });
}

void Locker::OnCloudDataLoaded(const std::optional<std::string>& text) {
  // No text, or an empty one, means nothing to merge and goes straight to saving. A record that
  // cannot be read stops here, so the save below does not replace it.
  if (text && !text->empty() && !Restore(*text)) return;
  SaveItems();
  // Follows the merge, so a refreshed shop can show restored items as owned.
  if (refreshShop) refreshShop();
}

// Only ever adds to the local state: a '1' marks an item as owned, a '0' takes nothing away, and
// of metric and gems the larger value stays. With 12 gems here and 30 in the record the store gets
// 30; with 50 here it keeps 50.
bool Locker::Restore(const std::string& text) {
  // Text without a colon cannot be a JSON object with members. It counts as nothing to restore,
  // and returning true lets the caller save over it.
  if (text.find(':') == std::string::npos) return true;
  const auto record = Sync::Parse(text);
  if (!record) {
    world().log.Info("Cloud record not readable; nothing restored");
    return false;
  }
  eng::KeyValueStore& prefs = world().prefs();
  // Kept in full, because CloudBit later needs the marks for files that are null here and for
  // positions beyond this catalogue.
  cloudItems_ = record->items;
  const std::vector<TextAssetPtr> catalogue = CatalogueInOrder();
  // A record from before items were appended is shorter: what it lacks is not owned there.
  const size_t covered = std::min(record->items.size(), catalogue.size());
  for (size_t p = 0; p < covered; ++p)
    if (record->items[p] == '1' && catalogue[p]) Item::MarkOwned(prefs, catalogue[p]->name);
  if (covered < catalogue.size())
    world().log.Info("Cloud record lists " + std::to_string(record->items.size()) + " of the catalogue's " +
                     std::to_string(catalogue.size()) + " items; the others are not owned there");
  const float m = prefs.HasKey("metric") ? prefs.GetFloat("metric", 0.0f) : 0.0f;
  if (record->metric > m) prefs.SetFloat("metric", record->metric);
  const int g = prefs.HasKey("gem") ? prefs.GetInt("gem", 0) : 0;
  if (g < record->gems) prefs.SetInt("gem", record->gems);
  if (UIManager* ui = uiManager.get()) ui->UpdateFollowers(std::to_string(prefs.GetInt("gem", 0)));
  return true;
}

void Locker::SaveItems() {
  if (!playCloudDataManager.SignedIn() || !playCloudDataManager.saveToCloud) return;
  // The record is built at the moment of saving, so it includes what Restore has just merged.
  playCloudDataManager.saveToCloud(LocalRecord().ToJson());
}

}  // namespace game
