// The track generation part of GameManager: laying terrain pieces, obstacles and collectibles.
#include <algorithm>
#include <string>

#include "engine/core/World.h"
#include "game/effects/Transparency.h"
#include "game/run/Coin.h"
#include "game/run/CoinReferences.h"
#include "game/run/GameManager.h"
#include "game/run/Land.h"
#include "game/run/NameHas.h"
#include "game/run/Obstacle.h"
#include "game/run/PoolingManager.h"
#include "game/run/RunnerForm.h"

namespace game {

namespace {

constexpr glm::vec3 kFirstPiece{0.0f, 0.8f, 0.0f};
// One kPieceStep beyond the first, so the first random piece goes on at z 40.
constexpr glm::vec3 kSecondPiece{0.0f, 0.8f, 20.0f};
constexpr float kPieceStep = 20.0f;  // each new piece lies this far beyond the newest
constexpr int kRandomTypes = 13;     // 0..11 plain, 12 bridge
constexpr int kBridgeType = 12;
constexpr int kFallbackPlainType = 11;
// The negative types lie outside the random range, so they are laid only when a caller asks for
// them by number.
constexpr int kLastLandType = -2;
constexpr int kEarthType = -1;

constexpr float kBridgeColumnWidth = 1.2f;  // the bridge's planks line up with the runner's columns
constexpr int kTokenInterval = 12;          // every 12th piece from program start
constexpr int kFirstPiecesWithout = 3;      // no tokens or obstacles on the first pieces
constexpr int kTankToken = 3;               // the token followed by the extra barrier
constexpr float kTokenColumnWidth = 1.4f;
constexpr glm::vec3 kTokenPlace{0.0f, 1.25f, -8.0f};  // x from the column
constexpr glm::vec3 kExtraBarrierPlace{0.0f, 1.25f, 12.0f};
constexpr glm::vec3 kExtraBarrierScale{1.0f, 1.5f, 1.0f};
constexpr glm::vec3 kPalmPlace{2.49f, -0.44f, 11.18f};
constexpr glm::vec3 kPalmAngles{0.0f, -180.0f, 0.0f};
constexpr glm::vec3 kPalmScale{1.0f, 1.18f, 1.0f};

constexpr float kObstacleColumnWidth = 1.4f;
constexpr float kArcHeights[5] = {1.2f, 2.4f, 2.8f, 2.4f, 1.2f};
constexpr float kArcForward[5] = {-4.5f, -2.25f, 0.0f, 2.25f, 4.5f};
constexpr glm::vec3 kArcAngles{0.0f, -180.0f, 0.0f};

// Compared with a roll from 0 to 100, so 0.02 means about two items in ten thousand.
constexpr float kHeartChance = 0.02f;  // percent
constexpr float kCoinChance = 0.2f;    // percent, hearts included

constexpr float kRowColumnWidth = 1.2f;  // collectibles follow the runner's columns
constexpr float kRowStart = 1.5f;        // local z of the first item
constexpr float kHighRow = 3.5f;

// Column codes of the nine rows; x = code times -1.2.
constexpr int kRowLength = 10;
// Only the first `count` codes are laid; the eight-item rows leave two unused zeros at the end of
// the array.
struct RowPattern {
  int count;
  int codes[kRowLength];
};
constexpr RowPattern kPatterns[9] = {
    {10, {-1, -1, -1, 0, 0, 0, 0, 1, 1, 1}},
    {10, {0, 0, 1, 1, 0, 0, 1, 1, 0, 0}},
    {10, {1, 1, 1, 0, 0, 0, 0, -1, -1, -1}},
    {10, {-1, 0, -1, 0, -1, 0, -1, 0, -1, 0}},
    {10, {-1, -1, -1, 0, 0, 0, 0, -1, -1, -1}},
    {10, {1, 1, 1, 0, 0, 0, 0, 1, 1, 1}},
    {8, {-1, -1, -1, -1, -1, -1, -1, -1}},
    {8, {0, 0, 0, 0, 0, 0, 0, 0}},
    {8, {1, 1, 1, 1, 1, 1, 1, 1}},
};
// The two rows nothing lays by itself: a straight line down the middle and a zigzag.
constexpr int kStraightRow[kRowLength] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int kZigzagRow[kRowLength] = {-1, 0, 1, 0, -1, 0, 1, 0, -1, 0};

}  // namespace

void GameManager::GenerateInitialTerrain() {
  SpawnTerrain(kFirstPiece, kLastLandType);
  SpawnTerrain(kSecondPiece, kLastLandType);
  for (int i = 0; i < initialPieceCount - 2; ++i) AddNewRandomTerrain();
}

// Chooses the next type and lays it one step beyond the newest piece. Range leaves out its upper
// bound for integers, so the roll gives 0 to 12.
void GameManager::AddNewRandomTerrain() {
  eng::Random& r = world().random;
  int a = r.Range(0, kRandomTypes);
  // The counter reads 0, 1 and 2 for the three pieces after a barrier, so a bridge can come at the
  // fourth at the earliest. It also reads 2 after the two opening pieces, which keeps the first
  // random piece plain; a bridge there would get no head, as the opening pieces do not count as
  // plain.
  if (a >= kBridgeType && piecesSinceExtraObstacle <= 2) {
    a = r.Range(0, kBridgeType);  // no bridge right after an extra barrier
  } else if (bridgePiecesLeft > 0) {
    --bridgePiecesLeft;  // a bridge, once begun, runs to its end
    a = kBridgeType;
  }
  glm::vec3 position(0.0f, kFirstPiece.y, 0.0f);
  // Child 0 is the newest piece because SpawnTerrain puts each one first among its siblings. In an
  // empty container the new piece goes to z 20.
  if (eng::GameObject* c = landContainer.get())
    if (eng::Transform* newest = c->transform.GetChild(0)) position = newest->localPosition;
  position.z += kPieceStep;
  SpawnTerrain(position, a);
}

// Takes a piece from the pool (the earth type is instantiated instead), places it under the
// container and, if it is plain, furnishes it with tokens, a palm and obstacles. The counters move
// before the checks, so a call that finds no free piece still counts.
void GameManager::SpawnTerrain(glm::vec3 position, int type) {
  lastPieceType = type;
  ++piecesSinceExtraObstacle;
  ++shared(world()).terrainsSpawnedNumber;
  eng::World& w = world();
  PoolingManager* pool = poolingManager.get();
  eng::GameObject* container = landContainer.get();
  if (!pool || !container) {
    w.log.Info("SpawnTerrain: no pool or land container");
    return;
  }

  eng::GameObject* piece = nullptr;
  if (type == kLastLandType) {
    piece = pool->GetLastLand();
  } else if (type == kEarthType) {
    piece = w.Instantiate(earthTerrain);
  } else if (type < kBridgeType) {
    // Types 0 to 11 all draw from the same list; which land appears is up to the pool, not the
    // number.
    piece = pool->GetLand(pool->landList);
  } else if (lastPieceWasPlain) {
    // The piece after a plain one must be the bridge's head; later bridge pieces find
    // lastPieceWasPlain false and take components.
    piece = pool->GetLand(pool->bridgeHeadList);
    if (piece) {
      // Gives 3 or 4, the number of components AddNewRandomTerrain forces after this head. Rolling
      // a 12 right after them lengthens the bridge by another component.
      bridgePiecesLeft = w.random.Range(3, 5);
      // One roll serves both planks, which therefore share a column at x -1.2, 0 or 1.2. LayRow
      // later reads child 2's x to put its collectibles on the plank.
      const int b = w.random.Range(-1, 2);
      for (int i : {2, 3})
        if (eng::Transform* plank = piece->transform.GetChild(i))
          plank->localPosition = {float(b) * kBridgeColumnWidth, 0.0f, 0.0f};
    } else {
      piece = pool->GetLand(pool->landList);
      // With no head free the piece becomes ordinary land. The type must change too, or the test
      // further down would treat it as a bridge and leave it unfurnished.
      type = kFallbackPlainType;
    }
  } else {
    piece = pool->GetLand(pool->bridgeComponentList);
  }
  if (!piece) {
    w.log.Info("SpawnTerrain: no free piece for type " + std::to_string(type));
    return;
  }

  piece->SetActive(true);
  eng::Transform& t = piece->transform;
  t.SetParent(&container->transform, false);
  t.localPosition = position;
  t.localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  // AddNewRandomTerrain relies on this order to find the newest piece as child 0.
  t.SetAsFirstSibling();
  Land* land = piece->GetComponent<Land>();
  if (land) {
    land->Refresh();
    land->spawned = false;  // every pass of a piece gets its row, bridge pieces included
  }

  // Opening and bridge pieces end here with no token, palm or obstacle. Earth pieces, at -1, pass
  // on and count as plain.
  if (type == kLastLandType || type > kFallbackPlainType) {
    lastPieceWasPlain = false;
    return;
  }
  lastPieceWasPlain = true;
  const bool palmShore = NameHas(piece->name, "Land_Type_1");
  // The count is shared across scene reloads, so the bare first pieces and the rhythm of 12, 24,
  // 36 belong to the session and do not start again with each run.
  if (shared(world()).terrainsSpawnedNumber > kFirstPiecesWithout &&
      shared(world()).terrainsSpawnedNumber % kTokenInterval == 0) {
    const int kind = w.random.Range(1, 4);
    // Gives -1, 0 or 1, hence a token at x -1.4, 0 or 1.4.
    const float column = float(w.random.Range(0, 3) - 1);
    if (size_t(kind) < specialPowerEnablers.size())
      if (eng::GameObject* token = w.Instantiate(specialPowerEnablers[size_t(kind)], &t)) {
        token->transform.localPosition = {kTokenColumnWidth * column, kTokenPlace.y, kTokenPlace.z};
        token->transform.localScale = glm::vec3(1.0f);
      }
    // Palm shores get no barrier: it would stand at local z 12, less than one unit along from the
    // palm's 11.18.
    if (kind == kTankToken && !palmShore && !extraObstacle.empty()) {
      if (eng::GameObject* barrier = w.Instantiate(extraObstacle[0], &t)) {
        barrier->transform.localPosition = kExtraBarrierPlace;
        barrier->transform.localScale = kExtraBarrierScale;
      }
      // Starts the count that AddNewRandomTerrain checks before it allows a bridge.
      piecesSinceExtraObstacle = 0;
    }
  }
  if (palmShore && w.random.Range(0, 3) == 0)
    if (eng::GameObject* palm = w.Instantiate(fallingPalmTemplate, &t)) {
      palm->transform.localPosition = kPalmPlace;
      palm->transform.SetLocalEulerAngles(kPalmAngles);
      palm->transform.localScale = kPalmScale;
    }
  // Comes after the parenting and placing above, since obstacles and arcs are laid in the piece's
  // local space.
  if (shared(world()).terrainsSpawnedNumber > kFirstPiecesWithout) SpawnObstacles(piece);
  if (land) land->spawned = false;  // an arc over an obstacle set it
}

void GameManager::BuildMissingObstacleSamples() {
  // Once per catalogue: a template without rules stays without, and is not built again each time.
  if (samplesCheckedFor_ == extraObstacle.size()) return;
  // Noted before the loop, so templates that yield no rules are not tried again until the
  // catalogue changes size.
  samplesCheckedFor_ = extraObstacle.size();
  if (obstacleSamples.size() < extraObstacle.size()) obstacleSamples.resize(extraObstacle.size());
  for (size_t i = 1; i < extraObstacle.size(); ++i) {
    if (obstacleSamples[i] || !extraObstacle[i]) continue;
    if (!sampleHolder_) {
      eng::GameObject* holder = world().CreateObject("Templates");
      // Switched off before any sample is put under it, so the samples never become active in the
      // scene.
      holder->SetActive(false);
      sampleHolder_ = holder;
    }
    if (eng::GameObject* sample = world().Instantiate(extraObstacle[i], &sampleHolder_->transform))
      obstacleSamples[i] = sample->GetComponent<Obstacle>();
  }
}

// Null means that the index is out of range or its template has no rules. A miss tries to fill the
// samples first, which costs next to nothing once this catalogue size has been handled.
Obstacle* GameManager::ObstacleRules(size_t index) {
  if (index >= obstacleSamples.size() || !obstacleSamples[index]) BuildMissingObstacleSamples();
  return index < obstacleSamples.size() ? obstacleSamples[index].get() : nullptr;
}

// Goes through the three columns from left to right. Each has an even chance of staying free;
// otherwise one obstacle is drawn evenly from those allowed in that column and compatible with
// what already stands to its left.
void GameManager::SpawnObstacles(eng::GameObject* piece) {
  if (!piece) return;
  eng::World& w = world();
  Obstacle* placed[3] = {nullptr, nullptr, nullptr};
  candidates_.reserve(extraObstacle.size());
  for (int c = 0; c < 3; ++c) {
    if (w.random.Range(0, 2) == 0) continue;  // the column stays free
    candidates_.clear();
    for (size_t i = 1; i < extraObstacle.size(); ++i) {
      Obstacle* o = ObstacleRules(i);
      if (!o || !o->canSpawnOnColumn[size_t(c)]) continue;
      bool fits = true;
      // The larger distance demanded by either obstacle decides. If column 0 holds one that
      // demands 2, column 1 is refused because 1 - 0 is less than 2, while column 2 fits unless
      // the candidate asks for more.
      for (int m = 0; m < c && fits; ++m)
        if (const Obstacle* p = placed[m])
          fits = c - m >= std::max(p->minimumColumDistanceBetweenOtherObstacle,
                                   o->minimumColumDistanceBetweenOtherObstacle);
      if (fits) candidates_.push_back(int(i));
    }
    // Nothing fits beside the earlier obstacles, so the column stays free.
    if (candidates_.empty()) continue;
    const size_t pick = size_t(candidates_[size_t(w.random.Range(0, int(candidates_.size())))]);
    eng::GameObject* obstacle = w.Instantiate(extraObstacle[pick], &piece->transform);
    if (!obstacle) continue;
    obstacle->transform.localPosition = {kObstacleColumnWidth * float(c - 1), 0.0f, 0.0f};
    obstacle->transform.localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // Keeps the shared sample, not the new instance, since only the rules are read from it. It is
    // not null here: only indexes with rules became candidates.
    placed[c] = ObstacleRules(pick);
    if (placed[c]->acceptArcade && w.random.Range(0, 2) == 0) SpawnArcade(piece, obstacle);
  }
}

// Hangs five collectibles in an arc centred on the obstacle: the first 1.2 up and 4.5 before it in
// local z, the third 2.8 up right over it, the last 1.2 up and 4.5 beyond.
void GameManager::SpawnArcade(eng::GameObject* piece, eng::GameObject* obstacle) {
  if (!piece || !obstacle) return;
  const glm::vec3 base = obstacle->transform.localPosition;
  for (int k = 0; k < 5; ++k) {
    eng::GameObject* o = GetRnadomCollectible();
    // A failed draw ends the arc early; the items already hung stay.
    if (!o) break;
    Coin* coin = o->GetComponent<Coin>();
    // Together with passedTime below, this clears what an earlier pickup left. Otherwise
    // Coin::Update would carry on the old fly-away and pull the item out of the arc.
    if (coin) coin->destroyed = false;
    // Arc items are live at once: the runner meets them in the air over the obstacle.
    if (auto* box = o->GetComponent<eng::BoxCollider>()) box->SetEnabled(true);
    o->transform.SetEulerAngles(kArcAngles);
    if (coin) coin->passedTime = 0.0f;
    o->SetActive(true);
    o->transform.SetParent(&piece->transform);
    o->transform.localPosition = base + glm::vec3(0.0f, kArcHeights[k], kArcForward[k]);
    if (NameHas(o->name, "Diamond")) {
      // The crystal reads better solid when it hangs over an obstacle.
      int seen = 0;
      for (eng::Transform* child : o->transform.children())
        for (eng::Transform* grandchild : child->children()) {
          // This leaves only the inner loop, but `seen` stays at 2, so later children change
          // nothing: two grandchildren in all are made solid.
          if (seen == 2) break;
          ++seen;
          if (auto* t = grandchild->gameObject()->GetComponent<Transparency>()) {
            t->transparent = false;
            t->Apply();
          }
        }
    }
  }
  if (Land* land = piece->GetComponent<Land>()) land->spawned = true;
}

eng::GameObject* GameManager::GetRnadomCollectible() {
  PoolingManager* pool = poolingManager.get();
  if (!pool) return nullptr;
  const float r = world().random.Range(0.0f, 100.0f);
  // The thresholds are cumulative: a roll of 0.01 gives a heart, 0.1 a coin and 50 a gem. Coins
  // alone therefore take 0.18 percent.
  Coin* c = r <= kHeartChance ? pool->GetHeart() : r <= kCoinChance ? pool->GetNorrikCoin() : pool->GetGem();
  return c ? c->gameObject() : nullptr;
}

// Only method 3 lays a row; any other number leaves the piece as it is.
void GameManager::SpawnTokens(eng::GameObject* piece, float height, int method) {
  if (method == 3) SpawnCoinsMethodThree(piece, height);
}

void GameManager::SpawnCoinsMethodOne(eng::GameObject* piece, float height) {
  LayRow(piece, height, kStraightRow, kRowLength);
}

void GameManager::SpawnCoinsMethodTwo(eng::GameObject* piece, float height) {
  LayRow(piece, height, kZigzagRow, kRowLength);
}

void GameManager::SpawnCoinsMethodThree(eng::GameObject* piece, float height) {
  const RowPattern& p = kPatterns[world().random.Range(0, 9)];
  LayRow(piece, height, p.codes, p.count);
}

// Lays up to `count` collectibles one unit apart from local z 1.5, so ten items end at 10.5. The
// codes run against x: code 1 lands at -1.2 and code -1 at 1.2.
void GameManager::LayRow(eng::GameObject* piece, float h, const int* codes, int count) {
  if (!piece) return;
  const bool head = NameHas(piece->name, "Slim");
  // Child 2 is one of the planks that SpawnTerrain shifts on a bridge head.
  const eng::Transform* bridge = piece->transform.GetChild(2);
  const bool plane = RunnerIsPlane(norrik.get());
  for (int i = 0; i < count; ++i) {
    eng::GameObject* o = GetRnadomCollectible();
    if (!o) break;  // the pool has run dry: the row ends here
    o->SetActive(true);
    eng::Transform& t = o->transform;
    t.SetParent(&piece->transform, false);
    glm::vec3 p(float(codes[i]) * -kRowColumnWidth, h, float(i) + kRowStart);
    if (h < kHighRow) {
      t.localScale = glm::vec3(1.0f);
      // On a head, a low row drops its pattern and runs straight along the plank; with the plank
      // at 1.2, every item lies at x 1.2.
      if (head && bridge) p.x = bridge->localPosition.x;
    } else {
      t.localScale = glm::vec3(plane ? 1.0f : 0.0f);  // the high row grows when a vehicle needs it
    }
    t.localPosition = p;
    // Must follow the scaling, because Restart copies the current scale into both ends of the grow
    // animation. Earlier, the item would animate back to the scale of its previous use.
    if (Coin* coin = o->GetComponent<Coin>()) coin->Restart();
  }
}

// Does nothing without a pool or keeper. Empty handles, left by destroyed gems, are passed over.
void GameManager::KeepGemsAcrossReload() {
  PoolingManager* pool = poolingManager.get();
  CoinReferences* keeper = pool ? pool->coinReferences.get() : nullptr;
  if (!keeper) return;
  // Every kept gem, wherever it is on the track, goes back under the keeper to survive the load.
  for (const eng::Handle<Coin>& kept : keeper->pooledCoins)
    if (Coin* gem = kept.get()) gem->transform().SetParent(&keeper->transform());
}

}  // namespace game
