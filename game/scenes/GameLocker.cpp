#include <array>
#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/art/MeshBuilder.h"
#include "game/art/ModelSpawner.h"
#include "game/art/Palette.h"
#include "game/art/RunnerArt.h"
#include "game/art/VehicleArt.h"
#include "game/items/Catalogue.h"
#include "game/items/Locker.h"
#include "game/items/LockerButton.h"
#include "game/items/LockerStage.h"
#include "game/items/LockerSwipes.h"
#include "game/items/Shop.h"
#include "game/runner/Body.h"
#include "game/runner/Car.h"
#include "game/runner/Norrik.h"
#include "game/runner/Plane.h"
#include "game/runner/Tank.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneUi.h"
#include "game/scenes/UiPalette.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

// ---- Scene values of the locker ----

// The stage stands far below the track, out of every other camera's view.
constexpr glm::vec3 kStagePosition{0.0f, -300.0f, 0.0f};
// The runner fills the space between the tabs and the item row.
constexpr glm::vec3 kCameraPosition{0.0f, 1.0f, 5.4f};
constexpr glm::vec3 kCameraAngles{2.6f, 180.0f, 0.0f};  // looking back along -z at the models' fronts
constexpr float kCameraFieldOfView = 36.0f;
constexpr float kCameraFarClip = 40.0f;
const glm::vec4 kStageSky{0.36f, 0.30f, 0.58f, 1.0f};
constexpr float kLightIntensity = 1.05f;
constexpr float kVehicleYaw = 35.0f;  // vehicles show three quarters of their side
constexpr float kCarScale = 0.72f, kPlaneScale = 0.68f, kTankScale = 0.68f;  // about the runner's size
// The vehicles show in the middle of the stage's picture, as high as the runner's middle (between the
// tabs and the item row), each on a plinth up from the floor.
constexpr float kPlinthRadius = 0.9f;
constexpr float kFloorRadius = 1.6f;

// The rarity backgrounds, by importance: basic, common, rare, epic.
const std::vector<std::string> kRarityPictures = {
    "Shop/Thumbnails/Rarity/Basic", "Shop/Thumbnails/Rarity/Common", "Shop/Thumbnails/Rarity/Rare",
    "Shop/Thumbnails/Rarity/Epic"};
const std::array<const char*, Item::kCategoryCount> kTabCaptions = {"SHOES", "SHIRTS", "SHORTS", "HAIR",
                                                                    "CAR",   "PLANE",  "TANK"};

const glm::vec4 kChip{0.05f, 0.07f, 0.16f, 0.45f};
const glm::vec4 kLabelShade{0.05f, 0.07f, 0.16f, 0.55f};

// Canvas units on the 1080 x 1920 reference.
constexpr float kTitleFont = 120.0f;
// Every button at least 44 CSS pixels on a 390-pixel-wide phone (122 canvas units), texts at least 14 (39):
// the seven tabs in two rows, four and three.
constexpr int kTabColumns = 4;
constexpr float kTabWidth = 240.0f, kTabHeight = 124.0f, kTabStep = 252.0f, kTabRowStep = 136.0f,
                kTabFont = 40.0f;
constexpr float kTabsTop = -300.0f;
constexpr float kRowHeight = 300.0f, kRowBottom = 70.0f;
constexpr float kItemWidth = 250.0f, kItemHeight = 290.0f, kPictureSize = 170.0f, kItemFont = 40.0f;
constexpr float kBackWidth = 240.0f, kBackHeight = 128.0f;
constexpr float kMarkSize = 56.0f;

// ---- Small builders ----

using sceneui::Label;
using sceneui::Node;
using sceneui::Paint;

eng::MeshPtr FloorMesh() {
  return art::MeshBuilder::Cached("Locker.Floor", [] {
    art::MeshBuilder b("Locker.Floor");
    b.AddCylinder({0.0f, -0.03f, 0.0f}, kFloorRadius, 0.06f, 28, art::Rgb(0x8B7FD1));
    b.AddCylinder({0.0f, 0.002f, 0.0f}, kFloorRadius * 0.82f, 0.004f, 28, art::Rgb(0xA99EF0));
    return b.Build();
  });
}

// The middle of the box that the meshes under `root` fill in the picture of `eye` (directions from its
// axis: x and y over depth), from their vertices; false when there is none. `bottom`: the lowest world y.
bool PictureMiddle(const eng::GameObject* root, const eng::Transform& eye, glm::vec2& middle,
                   float* bottom = nullptr) {
  const glm::mat4 toEye = glm::inverse(eye.LocalToWorld());
  glm::vec2 lo{0.0f}, hi{0.0f};
  float lowest = 0.0f;
  bool any = false;
  std::vector<const eng::Transform*> open{&root->transform};
  while (!open.empty()) {
    const eng::Transform* t = open.back();
    open.pop_back();
    for (const eng::Transform* child : t->children()) open.push_back(child);
    const auto* r = t->gameObject()->GetComponent<eng::MeshRenderer>();
    if (!r || !r->mesh) continue;
    const glm::mat4 m = t->LocalToWorld();
    for (const eng::Vertex& vertex : r->mesh->vertices) {
      const glm::vec4 world = m * glm::vec4(vertex.position, 1.0f);
      const glm::vec3 v = glm::vec3(toEye * world);
      if (std::fabs(v.z) < 1e-4f) continue;
      const glm::vec2 p{v.x / v.z, v.y / v.z};
      lo = any ? glm::min(lo, p) : p;
      hi = any ? glm::max(hi, p) : p;
      lowest = any ? std::min(lowest, world.y) : world.y;
      any = true;
    }
  }
  middle = (lo + hi) * 0.5f;
  if (bottom) *bottom = lowest;
  return any;
}

// Moves `model` (a child of the turntable) so it shows in the middle of the camera's picture across, and
// as high as `target` there; then stands it on a plinth from the floor up to its underside (a child,
// shown and hidden with it).
void CentreInPicture(eng::World& w, eng::GameObject* model, const eng::Transform& eye, glm::vec2 target,
                     const eng::Transform& turntable) {
  glm::vec2 at;
  for (int pass = 0; pass < 4; ++pass) {  // the picture is a perspective one: a few steps settle it
    for (int axis = 0; axis < 2; ++axis) {
      if (!PictureMiddle(model, eye, at)) return;
      const float before = at[axis];
      constexpr float kProbe = 0.05f;
      model->transform.localPosition[axis] += kProbe;
      PictureMiddle(model, eye, at);
      const float slope = (at[axis] - before) / kProbe;
      model->transform.localPosition[axis] -= kProbe;
      if (std::fabs(slope) > 1e-5f)
        model->transform.localPosition[axis] += ((axis == 0 ? 0.0f : target.y) - before) / slope;
    }
  }
  float bottom = 0.0f;
  PictureMiddle(model, eye, at, &bottom);
  const float top = bottom - turntable.LocalToWorld()[3].y;
  if (top <= 0.0f) return;
  eng::GameObject* plinth = w.CreateObject("LockerPlinth", &model->transform);
  // In the turntable's units, on its axis: undo the model's own pose for the plinth.
  const glm::mat4 toModel = glm::inverse(model->transform.LocalMatrix());
  plinth->transform.localPosition = glm::vec3(toModel * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
  plinth->transform.localScale = glm::vec3(1.0f / model->transform.localScale.x);
  plinth->transform.localRotation = glm::inverse(model->transform.localRotation);
  auto* r = plinth->AddComponent<eng::MeshRenderer>();
  r->mesh = art::MeshBuilder::Cached("Locker.Plinth" + std::to_string(int(top * 1000.0f)), [top] {
    art::MeshBuilder b("Locker.Plinth");
    b.AddCylinder({0.0f, top * 0.5f, 0.0f}, kPlinthRadius, top, 28, art::Rgb(0x7A6EC4));
    b.AddCylinder({0.0f, top - 0.01f, 0.0f}, kPlinthRadius * 1.04f, 0.02f, 28, art::Rgb(0xA99EF0));
    return b.Build();
  });
  r->material = art::PaletteMaterial("Painted");
}

struct Stage {
  eng::GameObject* root;
  eng::GameObject* light;
  eng::GameObject* turntable;
  eng::GameObject* body;
  eng::GameObject* carShell;
  eng::GameObject* plane;
  eng::GameObject* tankHull;
};

// The locker's models on a turntable, with their own camera and light.
Stage BuildStage(eng::World& w) {
  Stage s{};
  s.root = w.CreateObject("LockerStage");
  s.root->transform.localPosition = kStagePosition;
  eng::GameObject* cam = w.CreateObject("LockerCamera", &s.root->transform);
  cam->transform.localPosition = kCameraPosition;
  cam->transform.SetLocalEulerAngles(kCameraAngles);
  auto* camera = cam->AddComponent<eng::Camera>();
  camera->fieldOfView = kCameraFieldOfView;
  camera->farClipPlane = kCameraFarClip;
  camera->backgroundColor = kStageSky;
  s.light = w.CreateObject("LockerLight", &s.root->transform);
  s.light->AddComponent<eng::Light>()->intensity = kLightIntensity;
  s.light->transform.SetLocalEulerAngles({Locker::kLightX, Locker::kLightY, 0.0f});
  eng::GameObject* floor = w.CreateObject("LockerFloor", &s.root->transform);
  auto* floorRenderer = floor->AddComponent<eng::MeshRenderer>();
  floorRenderer->mesh = FloorMesh();
  floorRenderer->material = art::PaletteMaterial("Painted");

  s.turntable = w.CreateObject("LockerTurntable", &s.root->transform);
  s.body = art::SpawnModel(w, art::RunnerArt::Build(), &s.turntable->transform);
  s.body->name = "LockerNorrik";
  eng::GameObject* carRoot = w.CreateObject("LockerCar", &s.turntable->transform);
  carRoot->transform.SetLocalEulerAngles({0.0f, kVehicleYaw, 0.0f});
  carRoot->transform.localScale = glm::vec3(kCarScale);
  eng::GameObject* car = art::SpawnModel(w, art::VehicleArt::Car(), &carRoot->transform);
  s.carShell = car->transform.GetChild(0)->gameObject();
  s.plane = art::SpawnModel(w, art::VehicleArt::Plane(), &s.turntable->transform);
  s.plane->transform.SetLocalEulerAngles({0.0f, kVehicleYaw, 0.0f});
  s.plane->transform.localScale = glm::vec3(kPlaneScale);
  eng::GameObject* tank = art::SpawnModel(w, art::VehicleArt::Tank(), &s.turntable->transform);
  tank->transform.SetLocalEulerAngles({0.0f, kVehicleYaw, 0.0f});
  tank->transform.localScale = glm::vec3(kTankScale);
  s.tankHull = tank->transform.GetChild(0)->gameObject();
  glm::vec2 runnerMiddle{0.0f};
  PictureMiddle(s.body, cam->transform, runnerMiddle);
  for (eng::GameObject* vehicle : {carRoot, s.plane, tank})
    CentreInPicture(w, vehicle, cam->transform, runnerMiddle, s.turntable->transform);
  for (eng::GameObject* hidden : {carRoot, s.plane, tank}) hidden->SetActive(false);
  s.root->SetActive(false);  // the locker panel shows it
  return s;
}

eng::GameObject* Descendant(eng::Component* c, const char* name) {
  if (!c) return nullptr;
  eng::Transform* t = c->transform().Find(name);
  return t ? t->gameObject() : nullptr;
}

// An item button: the rarity background (its own image), the picture on child 0, the mark of an item the
// model has on on child 1, the label on child 2.
eng::PrefabPtr ItemButtonTemplate() {
  return eng::MakePrefab("LockerItem", [](eng::World& w, eng::Transform* parent) {
    eng::GameObject* b = w.CreateObject("LockerItem", parent);
    auto* rt = b->AddComponent<eng::RectTransform>();
    rt->anchor = {0.0f, 0.5f};
    rt->pivot = {0.0f, 0.5f};
    rt->size = {kItemWidth, kItemHeight};
    Paint(b, kWhite, 0.0f, true);
    auto* button = b->AddComponent<eng::Button>();
    auto* lockerButton = b->AddComponent<LockerButton>();
    Paint(Node(w, "Picture", b, {0.5f, 0.5f}, {0.0f, 45.0f}, {kPictureSize, kPictureSize}), kWhite, 0.0f,
          false);
    // The mark of the item the model has on: a sunny disc with a tick.
    eng::GameObject* mark =
        Node(w, "OnModel", b, {1.0f, 1.0f}, {-10.0f, -10.0f}, {kMarkSize, kMarkSize}, {1.0f, 1.0f});
    Paint(mark, kSunny, kMarkSize * 0.5f, false);
    Paint(Node(w, "TickShort", mark, {0.5f, 0.5f}, {-8.0f, -2.0f}, {9.0f, 20.0f}), kInk, 4.0f, false)
        ->gameObject()
        ->transform.SetLocalEulerAngles({0.0f, 0.0f, 45.0f});
    Paint(Node(w, "TickLong", mark, {0.5f, 0.5f}, {5.0f, 3.0f}, {9.0f, 34.0f}), kInk, 4.0f, false)
        ->gameObject()
        ->transform.SetLocalEulerAngles({0.0f, 0.0f, -40.0f});
    mark->SetActive(false);
    lockerButton->onModelMark = mark;
    // Two lines where a name needs them.
    eng::GameObject* label =
        Node(w, "Label", b, {0.5f, 0.0f}, {0.0f, 10.0f}, {kItemWidth - 16.0f, 100.0f}, {0.5f, 0.0f});
    Paint(label, kLabelShade, 18.0f, false);
    Label(label, "", kItemFont, kWhite, false);
    const eng::Handle<LockerButton> handle(lockerButton);
    button->AddListener([handle] {
      if (LockerButton* l = handle.get()) l->Apply();
    });
    return b;
  });
}

}  // namespace

void BuildLocker(eng::World& world, GameSceneRefs& refs) {
  eng::World& w = world;
  const CategoryLists lists = Catalogue::Load(w.log);
  const Stage stage = BuildStage(w);

  // ---- The locker ----
  auto* locker = w.CreateObject("Locker")->AddComponent<Locker>();
  locker->sneakers = lists[0];
  locker->tshirts = lists[1];
  locker->pants = lists[2];
  locker->hair = lists[3];
  locker->car = lists[4];
  locker->plane = lists[5];
  locker->tank = lists[6];
  locker->colors = kRarityPictures;
  locker->lightning = stage.light;
  locker->uiManager = refs.ui;
  locker->bodies = {stage.body};
  locker->cars = {stage.carShell};
  locker->planes = {stage.plane};
  locker->tanks = {stage.tankHull};
  // The runner of the game wears the same outfit.
  if (Norrik* n = refs.norrik) {
    if (eng::GameObject* o = Descendant(n->body.get(), "NorrikModel")) locker->bodies.push_back(o);
    if (eng::GameObject* o = Descendant(n->car.get(), "Body")) locker->cars.push_back(o);
    if (eng::GameObject* o = Descendant(n->plane.get(), "Plane")) locker->planes.push_back(o);
    if (eng::GameObject* o = Descendant(n->tank.get(), "Hull")) locker->tanks.push_back(o);
    n->locker = locker;
  }
  // The skins page dresses the runner through the locker's outfit.
  if (refs.storePanel)
    if (Shop* skins = refs.storePanel->GetComponent<Shop>()) skins->locker = locker;
  locker->buttonTemplate = ItemButtonTemplate();
  refs.locker = locker;
  if (!refs.canvas || !refs.ui) return;

  // ---- The panel: the stage shows through its middle ----
  eng::GameObject* panel = w.CreateObject("LockerPanel", &refs.canvas->transform);
  panel->AddComponent<eng::RectTransform>()->stretch = true;
  auto* stageSwitch = panel->AddComponent<LockerStage>();
  stageSwitch->stage = stage.root;
  refs.lockerPanel = panel;

  eng::GameObject* drag = w.CreateObject("LockerDragArea", &panel->transform);
  drag->AddComponent<eng::RectTransform>()->stretch = true;
  Paint(drag, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, true);
  drag->AddComponent<LockerSwipes>()->norrik = stage.turntable;

  Label(Node(w, "TitleShadow", panel, {0.5f, 1.0f}, {5.0f, -157.0f}, {700.0f, 150.0f}), "LOCKER", kTitleFont,
        kShadow);
  Label(Node(w, "Title", panel, {0.5f, 1.0f}, {0.0f, -150.0f}, {700.0f, 150.0f}), "LOCKER", kTitleFont,
        kSunny);

  eng::GameObject* back = Node(w, "LockerBackButton", panel, {0.0f, 1.0f}, {36.0f, -40.0f},
                               {kBackWidth, kBackHeight}, {0.0f, 1.0f});
  Paint(back, kTurquoise, kBackHeight * 0.5f, true);
  auto* backButton = back->AddComponent<eng::Button>();
  Label(Node(w, "Caption", back, {0.5f, 0.5f}, {0.0f, 0.0f}, {kBackWidth, kBackHeight}), "BACK", 56.0f, kInk);

  // Tabs: child i is the tab of category i.
  eng::GameObject* tabs = Node(w, "LockerTabs", panel, {0.5f, 1.0f}, {0.0f, kTabsTop},
                               {kTabStep * float(kTabColumns), kTabHeight + kTabRowStep}, {0.5f, 1.0f});
  std::vector<eng::Handle<eng::Image>> tabFaces;
  std::vector<eng::Button*> tabButtons;
  for (int i = 0; i < Item::kCategoryCount; ++i) {
    const int row = i / kTabColumns, column = i % kTabColumns;
    const int inRow = row == 0 ? kTabColumns : Item::kCategoryCount - kTabColumns;
    const float x = (float(column) - float(inRow - 1) * 0.5f) * kTabStep;
    eng::GameObject* tab = Node(w, "LockerTab" + std::to_string(i), tabs, {0.5f, 1.0f},
                                {x, -kTabHeight * 0.5f - kTabRowStep * float(row)}, {kTabWidth, kTabHeight});
    tabFaces.emplace_back(Paint(tab, kTurquoise, 30.0f, true));
    tabButtons.push_back(tab->AddComponent<eng::Button>());
    tab->AddComponent<LockerButton>()->locker = locker;
    Label(Node(w, "Caption", tab, {0.5f, 0.5f}, {0.0f, 0.0f}, {kTabWidth, kTabHeight}),
          kTabCaptions[size_t(i)], kTabFont, kInk);  // dark ink on turquoise and on sunny alike
  }
  for (int i = 0; i < Item::kCategoryCount; ++i) {
    const eng::Handle<LockerButton> tab(tabButtons[size_t(i)]->GetComponent<LockerButton>());
    tabButtons[size_t(i)]->AddListener([tab, tabFaces, i] {
      if (LockerButton* t = tab.get()) t->OpenSubMenu();
      for (size_t k = 0; k < tabFaces.size(); ++k) {
        if (eng::Image* face = tabFaces[k].get()) face->color = int(k) == i ? kSunny : kTurquoise;
      }
    });
  }

  // The row of item buttons along the bottom.
  eng::GameObject* rowBack = Node(w, "LockerItems", panel, {0.5f, 0.0f}, {0.0f, kRowBottom},
                                  {1040.0f, kRowHeight + 90.0f}, {0.5f, 0.0f});
  Paint(rowBack, kChip, 40.0f, false);
  Label(Node(w, "Hint", rowBack, {0.5f, 1.0f}, {0.0f, -34.0f}, {1000.0f, 50.0f}),
        "Tap to try on  -  BACK wears it", kTabFont, kWhite);
  eng::GameObject* view =
      Node(w, "Submenu", rowBack, {0.5f, 0.0f}, {0.0f, 20.0f}, {1000.0f, kRowHeight}, {0.5f, 0.0f});
  Paint(view, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, true);  // drags anywhere on the row scroll it
  auto* scroll = view->AddComponent<eng::ScrollRect>();
  scroll->horizontal = true;
  scroll->vertical = false;
  scroll->clampContent = true;
  eng::GameObject* content =
      Node(w, "Content", view, {0.0f, 0.5f}, {0.0f, 0.0f}, {70.0f, kRowHeight}, {0.0f, 0.5f});
  scroll->content = content;
  locker->submenu = scroll;

  panel->SetActive(false);

  // ---- Opening and leaving ----
  const eng::Handle<UIManager> ui(refs.ui);
  const eng::Handle<eng::GameObject> panelHandle(panel);
  const eng::Handle<Locker> lockerHandle(locker);
  const eng::Handle<eng::Button> firstTab(tabButtons[0]);
  if (refs.lockerButton)
    refs.lockerButton->AddListener([ui, panelHandle, firstTab] {
      UIManager* u = ui.get();
      eng::GameObject* p = panelHandle.get();
      if (!u || !p) return;
      u->SetPanel(p);
      if (eng::Button* tab = firstTab.get()) tab->Invoke();  // opens on the shoes
    });
  // Leaving wears what was tried on: the look is stored and put on the runner.
  backButton->AddListener([ui, panelHandle, lockerHandle] {
    if (Locker* l = lockerHandle.get()) l->UpdateConfigurationFile();
    if (eng::GameObject* p = panelHandle.get()) p->SetActive(false);
    if (UIManager* u = ui.get()) u->SetMainMenuPanel();
  });
}

}  // namespace game
