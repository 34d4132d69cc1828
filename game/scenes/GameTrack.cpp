#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/io/Assets.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/art/CollectibleArt.h"
#include "game/art/MeshBuilder.h"
#include "game/art/ModelSpawner.h"
#include "game/art/ObstacleArt.h"
#include "game/art/Palette.h"
#include "game/art/StaticMerge.h"
#include "game/art/TerrainArt.h"
#include "game/effects/FallOver.h"
#include "game/effects/FallingPalm.h"
#include "game/effects/Spin.h"
#include "game/effects/Transparency.h"
#include "game/run/Coin.h"
#include "game/run/GameManager.h"
#include "game/run/Land.h"
#include "game/run/Obstacle.h"
#include "game/run/PoolingManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneSound.h"

namespace game {

namespace {

// ---- Scene values of the track ----

// The pool's pieces. At most five pieces are out at once (four laid, one being laid before the passed
// one is handed back), so these never run dry: a bridge is a head and 3 or 4 headless pieces, and
// two heads are never out together.
constexpr int kPlainPieces = 12;  // "Land_Type_1" .. "Land_Type_12"
constexpr int kBridgeHeads = 3;   // "Bridge Line Slim (slim head) N": "slim" raises their row
constexpr int kBridgeSpans = 6;   // "Bridge Line no head N"
// "Land_Type_1" is also part of "Land_Type_10".."12": those four are the palm shore pieces (a
// falling palm may stand on them, so they never get the extra barrier); they use the art variants
// with palms on their banks.
constexpr int kPlainVariant[kPlainPieces] = {10, 0, 2, 3, 5, 6, 8, 9, 11, 1, 4, 7};

constexpr float kGroundTop = art::TerrainArt::kGroundTop;  // piece space; world y 0.45
constexpr float kGroundDepth = 1.0f;
constexpr float kStripWidth = 2.0f * art::TerrainArt::kStripHalfWidth;
constexpr float kPieceLength = art::TerrainArt::kPieceLength;

// Bridge head: land up to the shore, then a plank in one column over deep water.
constexpr float kShoreZ = -1.0f;
constexpr float kHeadPlankLength = 5.5f;  // each of the two plank groups (children 2 and 3)
constexpr float kSpanPlankLength = kPieceLength;
constexpr float kPlankDepth = 0.5f;
constexpr float kBridgeheadPostX = 0.72f;  // either side of the plank's centre line
constexpr glm::vec3 kBridgeheadPostSize{0.16f, 1.2f, 0.2f};
constexpr float kDeepWaterLength = kPieceLength * 0.5f - kShoreZ;
constexpr float kDeepWaterDepth = 1.0f;
constexpr float kDeepWaterMeshDrop = 0.06f;  // keeps its box face off the water surface above it

// Collectibles and tokens: triggers a little larger than their models.
constexpr glm::vec3 kCollectibleTrigger{0.6f, 0.6f, 0.6f};
constexpr glm::vec3 kTokenTrigger{0.8f, 0.9f, 0.8f};
constexpr float kTokenSpin = -90.0f;    // degrees per second
constexpr int kSilentPickupSounds = 3;  // sources kept for the rotation when no clip is found

// The obstacle catalogue (extraObstacle[1..]). Heights from the ground, which is at obstacle y -0.35.
// Every obstacle that stands tall has a minimum distance of 2, so a row of three always holds only
// obstacles that can be jumped (top <= 0.8) or slid under (underside >= 1.0): every piece leaves a way
// through on foot. Arcs only over the jumpable ones: the arc is a jump's path.
struct CatalogueEntry {
  const char* name;  // what the contact rules read
  art::ModelNode (*model)();
  float heightScale;  // squashes a model that is a little too tall for its kind
  glm::vec3 colliderCenter;
  glm::vec3 colliderSize;
  std::array<bool, 3> columns;
  bool acceptArcade;
  int minimumColumnDistance;
  bool canFall;
};
constexpr float G = kGroundTop;
// clang-format off
const CatalogueEntry kCatalogue[] = {
  // name            model                         y scale  collider centre     collider size        columns             arc    dist  falls
  {"RockWall",     art::ObstacleArt::RockWall,   1.0f,  {0, G + 1.3f, 0},     {1.1f, 2.6f, 0.9f},  {true, true, true},  false, 2,    false},
  {"Water",        art::ObstacleArt::WaterPool,  1.0f,  {0, G, 0},            {1.0f, 0.2f, 2.9f},  {true, true, true},  true,  1,    false},
  {"Wooden fence", art::ObstacleArt::Fence,      0.88f, {0, G + 0.39f, 0},    {1.1f, 0.78f, 0.2f}, {true, true, true},  true,  1,    true},
  {"LowBarrier",   art::ObstacleArt::LowBarrier, 1.0f,  {0, G + 0.375f, 0},   {1.1f, 0.75f, 0.3f}, {true, true, true},  true,  1,    true},
  {"HighBar",      art::ObstacleArt::HighBar,    1.0f,  {0, G + 1.325f, 0.06f}, {1.2f, 0.55f, 0.2f}, {true, true, true},  false, 1,    true},
  {"Crate",        art::ObstacleArt::Crate,      1.0f,  {0, G + 0.375f, 0},   {0.8f, 0.75f, 0.8f}, {true, true, true},  true,  1,    true},
  {"ConePair",     art::ObstacleArt::ConePair,   1.0f,  {0, G + 0.375f, 0},   {1.1f, 0.75f, 0.36f}, {true, false, true}, true,  1,    true},
};
// clang-format on

// The extra barrier laid after a tank token, placed with its origin 1.6 above the ground and scaled
// (1, 1.5, 1): three high bars across the whole width. On foot it is slid under (it comes 8 units
// before the next row of obstacles, and a slide can still turn into a dodge or a jump); the tank
// rolls through it.
constexpr float kBarrierOriginHeight = 1.6f;  // above the ground
constexpr float kBarrierScaleY = 1.5f;
constexpr float kBarrierUnderside = 1.05f;  // above the ground
constexpr float kBarrierWidth = 4.2f;
constexpr float kBarrierBarX = 1.4f;

// ---- Building blocks ----

bool UsesWater(const eng::MeshRenderer* r) {
  return r && r->material && r->material->name == "Water";
}

// Water surfaces get the see-through effect the pieces re-apply when laid.
void AddTransparencyToWater(eng::GameObject* o) {
  if (UsesWater(o->GetComponent<eng::MeshRenderer>())) o->AddComponent<Transparency>();
  for (eng::Transform* c : o->transform.children()) AddTransparencyToWater(c->gameObject());
}

eng::GameObject* SpawnArt(eng::World& w, const art::ModelNode& node, eng::Transform* parent,
                          const std::string& name) {
  eng::GameObject* o = art::SpawnModel(w, node, parent);
  o->name = name;
  AddTransparencyToWater(o);
  return o;
}

eng::BoxCollider* AddBox(eng::GameObject* o, const glm::vec3& center, const glm::vec3& size,
                         bool trigger = false) {
  auto* box = o->AddComponent<eng::BoxCollider>();
  box->center = center;
  box->size = size;
  box->isTrigger = trigger;
  return box;
}

void MakeGround(eng::GameObject* o, const glm::vec3& center, const glm::vec3& size) {
  o->tag = "ground";
  AddBox(o, center, size);
}

// Every "Plank" section of a bridge group becomes walkable ground, top at the deck.
void MakePlanksWalkable(eng::GameObject* group, float groupLength) {
  const int n = group->transform.childCount();
  if (n == 0) return;
  const float each = groupLength / float(n);
  for (eng::Transform* plank : group->transform.children())
    MakeGround(plank->gameObject(), {0.0f, -kPlankDepth * 0.5f, 0.0f},
               {art::TerrainArt::kPlankWidth, kPlankDepth, each});
}

eng::MeshPtr BridgeheadPostMesh() {
  return art::MeshBuilder::Cached("Track.BridgeheadPost", [] {
    art::MeshBuilder b("Track.BridgeheadPost");
    b.SetFaceJitter(0.05f);
    b.AddBox({0, kBridgeheadPostSize.y * 0.5f, 0}, kBridgeheadPostSize, art::Rgb(0x8B5A33));
    b.AddBox({0, kBridgeheadPostSize.y + 0.05f, 0}, {0.22f, 0.1f, 0.26f}, art::Rgb(0xD19A5E));
    return b.Build();
  });
}

// A plain piece, earth piece or any land whose art is "Ground" + "Props".
eng::GameObject* BuildLandPiece(eng::World& w, eng::Transform* parent, const std::string& name,
                                const art::ModelNode& model) {
  eng::GameObject* root = w.CreateObject(name, parent);
  std::vector<eng::GameObject*> parts;
  for (const art::ModelNode& child : model.children)
    parts.push_back(SpawnArt(w, child, &root->transform, child.name));
  if (eng::Transform* ground = root->transform.Find("Ground"))
    MakeGround(ground->gameObject(), {0.0f, kGroundTop - kGroundDepth * 0.5f, 0.0f},
               {kStripWidth, kGroundDepth, kPieceLength});
  art::MergeStaticParts(*root, parts);  // ground and bank props: one draw
  root->AddComponent<Land>();
  return root;
}

eng::GameObject* BuildPlainPiece(eng::World& w, eng::Transform* parent, const std::string& name,
                                 int variant) {
  return BuildLandPiece(w, parent, name, art::TerrainArt::PlainLand(variant));
}

// Bridge head, its children in this order: 0 "Ground" (its "Bank" collider one level down, so the piece is
// the ground's grandparent), 1 "Water", 2 "BridgeStart" and 3 "BridgeEnd" (the planks the generation moves
// to the bridge's column, its third and fourth children; the "Bridgehead" posts stand at the start),
// 4 "Deep water".
eng::GameObject* BuildBridgeHead(eng::World& w, eng::Transform* parent, const std::string& name) {
  eng::GameObject* root = w.CreateObject(name, parent);
  const art::ModelNode model = art::TerrainArt::BridgeHead();
  for (const art::ModelNode& child : model.children) SpawnArt(w, child, &root->transform, child.name);
  eng::Transform& t = root->transform;
  eng::Transform* start = t.Find("BridgeStart");
  eng::GameObject* bank = w.CreateObject("Bank", t.Find("Ground"));
  const float bankLength = kShoreZ + kPieceLength * 0.5f;
  MakeGround(bank, {0.0f, kGroundTop - kGroundDepth * 0.5f, kShoreZ - bankLength * 0.5f},
             {kStripWidth, kGroundDepth, bankLength});
  for (eng::Transform* planks : {start, t.Find("BridgeEnd")})
    MakePlanksWalkable(planks->gameObject(), kHeadPlankLength);
  for (float side : {-1.0f, 1.0f}) {
    eng::GameObject* post = w.CreateObject(side < 0 ? "Bridgehead Left" : "Bridgehead Right", start);
    post->tag = "obstacle";
    post->transform.localPosition = {side * kBridgeheadPostX, kGroundTop, kShoreZ};
    AddBox(post, {0.0f, kBridgeheadPostSize.y * 0.5f, 0.0f}, kBridgeheadPostSize);
    auto* r = post->AddComponent<eng::MeshRenderer>();
    r->mesh = BridgeheadPostMesh();
    r->material = art::PaletteMaterial("Painted");
  }
  eng::GameObject* deep =
      SpawnArt(w, art::ObstacleArt::DeepWater(kDeepWaterLength, kStripWidth), &t, "Deep water");
  deep->tag = "obstacle";
  deep->transform.localPosition = {0.0f, art::TerrainArt::kWaterTop, kShoreZ + kDeepWaterLength * 0.5f};
  AddBox(deep, {0.0f, -kDeepWaterDepth * 0.5f, 0.0f}, {kStripWidth, kDeepWaterDepth, kDeepWaterLength});
  if (eng::Transform* surface = deep->transform.Find("Surface"))
    surface->localPosition.y -= kDeepWaterMeshDrop;
  // Nothing here is merged: the planks and their posts move to the bridge's column each time it is laid,
  // and what stays put is one mesh of each material already.
  root->AddComponent<Land>();
  return root;
}

// Headless bridge piece: a full-width deck of three plank lanes over the river (children 2..4, which the
// runner's bridge colliders switch by position).
eng::GameObject* BuildBridgeSpan(eng::World& w, eng::Transform* parent, const std::string& name) {
  eng::GameObject* root = w.CreateObject(name, parent);
  const art::ModelNode model = art::TerrainArt::BridgeSpan();
  for (const art::ModelNode& child : model.children) SpawnArt(w, child, &root->transform, child.name);
  // All but the water, whose see-through look is applied again when laid: the banks one draw, the three
  // plank lanes another.
  std::vector<eng::GameObject*> fixed{root->transform.Find("Ground")->gameObject()};
  for (const char* lane : {"PlanksLeft", "PlanksMiddle", "PlanksRight"}) {
    eng::GameObject* planks = root->transform.Find(lane)->gameObject();
    MakePlanksWalkable(planks, kSpanPlankLength);
    fixed.push_back(planks);
  }
  art::MergeStaticParts(*root, fixed);
  root->AddComponent<Land>();
  return root;
}

eng::GameObject* BuildObstacle(eng::World& w, eng::Transform* parent, const CatalogueEntry& s) {
  eng::GameObject* root = w.CreateObject(s.name, parent);
  root->tag = "obstacle";
  auto* rules = root->AddComponent<Obstacle>();
  rules->canSpawnOnColumn = s.columns;
  rules->acceptArcade = s.acceptArcade;
  rules->minimumColumDistanceBetweenOtherObstacle = s.minimumColumnDistance;
  AddBox(root, s.colliderCenter, s.colliderSize);
  // The model pivots at its base, on the ground.
  eng::GameObject* model = SpawnArt(w, s.model(), &root->transform, "Art");
  model->transform.localPosition.y += kGroundTop;
  model->transform.localScale.y *= s.heightScale;
  if (s.canFall) {
    auto* animator = root->AddComponent<eng::Animator>();
    animator->SetEnabled(false);  // the runner enables it when it strikes
    auto* fall = root->AddComponent<FallOver>();
    fall->animator = animator;
    fall->model = model;
  }
  return root;
}

eng::GameObject* BuildExtraBarrier(eng::World& w, eng::Transform* parent) {
  eng::GameObject* root = w.CreateObject("Barrier", parent);
  root->tag = "obstacle";
  // In its own (scaled) space the ground lies 1.6 / 1.5 below the origin.
  const float ground = -kBarrierOriginHeight / kBarrierScaleY;
  const float underside = (kBarrierUnderside - kBarrierOriginHeight) / kBarrierScaleY;
  AddBox(root, {0.0f, underside * 0.5f, 0.0f}, {kBarrierWidth, -underside, 0.2f});
  eng::GameObject* art = w.CreateObject("Art", &root->transform);
  art->transform.localPosition = {0.0f, ground, 0.0f};
  art->transform.localScale = {1.0f, 1.0f / kBarrierScaleY, 1.0f};  // true heights under the scaled root
  for (float x : {-kBarrierBarX, 0.0f, kBarrierBarX}) {
    eng::GameObject* bar = SpawnArt(w, art::ObstacleArt::HighBar(), &art->transform, "Bar");
    bar->transform.localPosition.x = x;
  }
  auto* animator = root->AddComponent<eng::Animator>();
  animator->SetEnabled(false);
  auto* fall = root->AddComponent<FallOver>();
  fall->animator = animator;
  fall->model = art;
  return root;
}

// Gem, coin or heart: tag "coin", its Coin, and a trigger that the Coin switches on near the runner.
eng::GameObject* BuildCollectible(eng::World& w, eng::Transform* parent, const art::ModelNode& model) {
  eng::GameObject* root = art::SpawnModel(w, model, parent);
  root->tag = "coin";
  AddBox(root, glm::vec3(0.0f), kCollectibleTrigger, true)->SetEnabled(false);
  root->AddComponent<Coin>();
  return root;
}

eng::GameObject* BuildGem(eng::World& w, eng::Transform* parent) {
  eng::GameObject* gem = BuildCollectible(w, parent, art::CollectibleArt::Gem());
  // The crystal and its shine: see-through in a row, solid over an obstacle.
  for (const char* name : {"Crystal", "Shine"})
    if (eng::Transform* part = gem->transform.Find(name)) part->gameObject()->AddComponent<Transparency>();
  return gem;
}

eng::GameObject* BuildToken(eng::World& w, eng::Transform* parent, const std::string& kind) {
  eng::GameObject* root = art::SpawnModel(w, art::CollectibleArt::Token(kind), parent);
  root->tag = kind;
  AddBox(root, glm::vec3(0.0f), kTokenTrigger, true);
  auto* spin = root->AddComponent<Spin>();
  spin->degreesPerSecond = kTokenSpin;
  if (eng::Transform* mundo = root->transform.Find("Mundo")) spin->target = mundo->gameObject();
  return root;
}

eng::GameObject* BuildFallingPalm(eng::World& w, eng::Transform* parent) {
  eng::GameObject* root = art::SpawnModel(w, art::TerrainArt::FallingPalm(), parent);
  root->AddComponent<FallingPalm>();
  return root;
}

// Pickup sounds: every "coin*.ogg" of the audio assets, by name. Without any, a few silent sources
// keep the rotation going (and the scene says so once).
void AddPickupSounds(eng::World& w, eng::GameObject* owner, PoolingManager& pool) {
  std::vector<std::string> files;
  std::error_code ec;
  const std::string dir = eng::AssetPath("Audio");
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.rfind("coin", 0) == 0 && it->path().extension() == ".ogg") files.push_back(file);
  }
  std::sort(files.begin(), files.end());
  bool reported = false;  // one line per scene build, whatever the world
  auto report = [&](const std::string& line) {
    if (reported) return;
    reported = true;
    w.log.Info(line);
  };
  if (files.empty()) report("Pickup sounds missing: no " + dir + "/coin*.ogg");
  const int count = files.empty() ? kSilentPickupSounds : int(files.size());
  for (int i = 0; i < count; ++i) {
    eng::GameObject* o = w.CreateObject("PickupSound " + std::to_string(i + 1), &owner->transform);
    auto* source = o->AddComponent<eng::AudioSource>();
    if (size_t(i) < files.size()) {
      std::string error;
      if (eng::AudioClipPtr clip = LoadSound(files[size_t(i)], &error))
        source->SetClip(clip);
      else
        report("Pickup sound not loaded: " + error);
    }
    pool.coinAudio.emplace_back(source);
  }
}

template <class F>
eng::PrefabPtr Prefab(const std::string& name, F build) {
  return eng::MakePrefab(name, [build](eng::World& w, eng::Transform* parent) { return build(w, parent); });
}

}  // namespace

eng::PrefabPtr GemPrefab() {
  return Prefab("Diamond", BuildGem);
}

void BuildTrack(eng::World& world, GameSceneRefs& refs) {
  // ---- Templates ----
  const eng::PrefabPtr gem = GemPrefab();
  const eng::PrefabPtr coin = Prefab("Coin", [](eng::World& w, eng::Transform* p) {
    return BuildCollectible(w, p, art::CollectibleArt::Coin());
  });
  const eng::PrefabPtr heart = Prefab("Heart", [](eng::World& w, eng::Transform* p) {
    return BuildCollectible(w, p, art::CollectibleArt::Heart());
  });
  std::vector<eng::PrefabPtr> tokens{nullptr};  // index 0 is never laid
  for (const char* kind : {"key", "hat", "bullet"})
    tokens.push_back(Prefab(kind, [kind = std::string(kind)](eng::World& w, eng::Transform* p) {
      return BuildToken(w, p, kind);
    }));
  std::vector<eng::PrefabPtr> obstacles{Prefab("Barrier", BuildExtraBarrier)};
  for (const CatalogueEntry& s : kCatalogue)
    obstacles.push_back(
        Prefab(s.name, [&s](eng::World& w, eng::Transform* p) { return BuildObstacle(w, p, s); }));
  const eng::PrefabPtr palm = Prefab("FallingPalm", BuildFallingPalm);
  const eng::PrefabPtr boat = Prefab("Boat", [](eng::World& w, eng::Transform* p) {
    return art::SpawnModel(w, art::TerrainArt::Boat(), p);
  });
  const eng::PrefabPtr earth = Prefab("Earth Land", [](eng::World& w, eng::Transform* p) {
    return BuildLandPiece(w, p, "Earth Land", art::TerrainArt::EarthLand());
  });
  const eng::PrefabPtr fill = Prefab(
      "Fill Land", [](eng::World& w, eng::Transform* p) { return BuildPlainPiece(w, p, "Fill Land", 0); });
  const eng::PrefabPtr simple = Prefab("Simple Land", [](eng::World& w, eng::Transform* p) {
    return BuildPlainPiece(w, p, "Simple Land", 2);
  });
  const eng::PrefabPtr span = Prefab("Bridge Line no head", [](eng::World& w, eng::Transform* p) {
    return BuildBridgeSpan(w, p, "Bridge Line no head");
  });

  // The gems' keeper comes from the loading scene, which makes the launch's gems once.

  // ---- Controllers ----
  eng::Transform* worldRoot = refs.worldRoot ? &refs.worldRoot->transform : nullptr;
  eng::GameObject* container = world.CreateObject("LandContainer", worldRoot);

  eng::GameObject* poolObject = world.CreateObject("PoolingManager");
  auto* pool = poolObject->AddComponent<PoolingManager>();
  pool->gemTemplate = gem;
  pool->norrikCoinTemplate = coin;
  pool->heartTemplate = heart;
  AddPickupSounds(world, poolObject, *pool);

  // The pool's pieces wait inactive, detached, as passed pieces do.
  for (int i = 0; i < kPlainPieces; ++i) {
    eng::GameObject* p =
        BuildPlainPiece(world, nullptr, "Land_Type_" + std::to_string(i + 1), kPlainVariant[i]);
    p->SetActive(false);
    pool->landListInitial.emplace_back(p);
  }
  for (int i = 0; i < kBridgeHeads; ++i) {
    eng::GameObject* p =
        BuildBridgeHead(world, nullptr, "Bridge Line Slim (slim head) " + std::to_string(i + 1));
    p->SetActive(false);
    pool->bridgeHeadListInitial.emplace_back(p);
  }
  for (int i = 0; i < kBridgeSpans; ++i) {
    eng::GameObject* p = BuildBridgeSpan(world, nullptr, "Bridge Line no head " + std::to_string(i + 1));
    p->SetActive(false);
    pool->bridgeComponentListInitial.emplace_back(p);
  }

  eng::GameObject* gmObject = world.CreateObject("GameManager");
  auto* gm = gmObject->AddComponent<GameManager>();
  gm->landContainer = container;
  gm->fillTerrain = fill;
  gm->simple = simple;
  gm->bridgeNoHead = span;
  gm->diamond = gem;
  gm->norrikCoin = coin;
  gm->heart = heart;
  gm->earthTerrain = earth;
  gm->specialPowerEnablers = tokens;
  gm->extraObstacle = obstacles;
  gm->fallingPalmTemplate = palm;
  gm->boats = {boat};
  gm->poolingManager = pool;

  // One inactive sample of each catalogue obstacle: the generation reads its rules before placing one.
  eng::GameObject* samples = world.CreateObject("Templates");
  samples->SetActive(false);
  gm->obstacleSamples.resize(obstacles.size());
  for (size_t i = 1; i < obstacles.size(); ++i)
    if (eng::GameObject* o = world.Instantiate(obstacles[i], &samples->transform))
      gm->obstacleSamples[i] = o->GetComponent<Obstacle>();

  refs.gameManager = gm;
  refs.poolingManager = pool;
  refs.landContainer = container;
}

}  // namespace game
