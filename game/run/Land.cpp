/*
 * Moves a terrain piece with the world each frame and, once it has passed, strips it and hands it
 * back to the pool. Update steps the piece first and then either recycles it or, a single time,
 * asks the manager for its row of collectibles. Recycling works in two phases: Gather sorts the
 * carried objects into the scratch lists, then Recycle detaches, destroys or pools them. Both
 * phases share those member lists, so they must be emptied before each walk.
 */
#include "game/run/Land.h"

#include "engine/core/World.h"
#include "game/effects/Transparency.h"
#include "game/run/Coin.h"
#include "game/run/GameManager.h"
#include "game/run/NameHas.h"
#include "game/run/PoolingManager.h"
#include "game/run/RunnerForm.h"

namespace game {

namespace {
constexpr int kBoatChance = 50;  // percent of bridge heads with a boat beside them
constexpr float kBoatScale = 0.45f;
constexpr float kBoatSide = 5.0f;  // local x, either side
constexpr float kBoatY = -0.65f;
constexpr float kHeadRowHeight = 2.2f;  // pieces named "slim"
constexpr float kFootRowHeight = 1.2f;  // the runner on foot
constexpr float kHighRowHeight = 4.5f;  // vehicle forms
// Starting capacity of each scratch list, not a limit: a longer list simply grows.
constexpr size_t kScratch = 64;

}  // namespace

void Land::Awake() {
  if (eng::GameObject* gm = world().Find("GameManager")) gameManager = gm->GetComponent<GameManager>();
  for (eng::BoxCollider* c : gameObject()->GetComponentsInChildren<eng::BoxCollider>(true))
    colliders.emplace_back(c);
  gems_.reserve(kScratch);
  coins_.reserve(kScratch);
  hearts_.reserve(kScratch);
  doomed_.reserve(kScratch);
}

void Land::Start() {
  GameManager* gm = gameManager.get();
  if (!gm || gm->boats.empty() || !NameHas(name(), "Slim")) return;
  eng::Random& r = world().random;
  // The upper bound is exclusive, as the index draw below relies on, so rolls 0 to 49 give a boat
  // and 50 to 99 none.
  if (r.Range(0, 100) >= kBoatChance) return;
  const eng::PrefabPtr& boat = gm->boats[size_t(r.Range(0, int(gm->boats.size())))];
  eng::GameObject* o = world().Instantiate(boat, &transform());
  if (!o) return;
  // Placed last so the head's other children keep their indexes: MoveAsked.cpp reads the planks as
  // child 2.
  o->transform.SetAsLastSibling();
  o->transform.localScale = glm::vec3(kBoatScale);
  o->transform.localPosition = {r.Range(0, 2) == 0 ? kBoatSide : -kBoatSide, kBoatY, 0.0f};
  o->transform.SetLocalEulerAngles({0.0f, float(r.Range(0, 359)), 0.0f});
}

void Land::Step() {
  // At speed 10 and a frame of 0.02 s the step is 10 * 0.02 * -0.6 = -0.12 along z.
  const glm::vec3 along{0.0f, 0.0f,
                        world().time.deltaTime * GameManager::shared(world()).speed * kWorldFraction};
  eng::Transform& t = transform();
  eng::Transform* parent = t.parent();
  if (!parent) {
    t.Translate(along);
    return;
  }
  // As Transform::Translate, with the parent's world matrix, its inverse and its rotation kept while the
  // parent stays where it is (the track's container does not move): the same products, the same bits.
  const eng::WorldMatrixCache::Kept kept = parentMatrix_.All(*parent);
  // The step follows the piece's own forward axis, so it is turned into world space, added to the
  // world position, then taken back into the parent's space.
  const glm::vec3 moved = (kept.rotation * t.localRotation) * along;
  const glm::vec3 position = glm::vec3(kept.matrix * glm::vec4(t.localPosition, 1.0f));
  t.localPosition = glm::vec3(kept.inverse * glm::vec4(position + moved, 1.0f));
}

void Land::Refresh() {
  Step();
  ReapplyTransparency(transform());
}

// Visits the descendants only; a Transparency on the starting node itself is not applied.
void Land::ReapplyTransparency(eng::Transform& node) {
  for (eng::Transform* child : node.children()) {
    if (auto* t = child->gameObject()->GetComponent<Transparency>()) t->Apply();
    ReapplyTransparency(*child);
  }
}

void Land::Update() {
  Step();
  if (transform().localPosition.z < kPassedZ) {
    Recycle();
    // The piece is now detached and inactive, so the row below must not be laid on it.
    return;
  }
  eng::Transform* parent = transform().parent();
  if (spawned || !parent || parent->GetChild(0) != &transform()) return;
  // Set before the manager is looked up, so a piece without one does not try again.
  spawned = true;
  GameManager* gm = gameManager.get();
  if (!gm) return;
  float h = kHighRowHeight;
  if (NameHas(name(), "slim"))
    h = kHeadRowHeight;
  else if (RunnerOnFoot(gm->norrik.get()))
    h = kFootRowHeight;
  gm->SpawnTokens(gameObject(), h, 3);
}

// Only lists what it finds, because detaching or destroying here would change the children being
// walked. A listed object is not descended into.
void Land::Gather(eng::Transform& node) {
  const bool head = NameHas(name(), "Slim");
  for (eng::Transform* child : node.children()) {
    eng::GameObject* o = child->gameObject();
    const std::string& n = o->name;
    if (NameHas(n, "Diamond") || NameHas(n, "Coin") || NameHas(n, "Heart")) {
      if (Coin* c = o->GetComponent<Coin>()) {
        (NameHas(n, "Diamond") ? gems_ : NameHas(n, "Coin") ? coins_ : hearts_).push_back(c);
        continue;
      }
    }
    const bool token = o->tag == "bullet" || o->tag == "hat" || o->tag == "key";
    // A bridge head keeps its obstacles, which are walked like any other part; tokens go from
    // every piece.
    if (token || (o->tag == "obstacle" && !head)) {
      doomed_.push_back(o);
      continue;
    }
    Gather(*child);
  }
}

void Land::Recycle() {
  GameManager* gm = gameManager.get();
  // Asked for while this piece is still out of the free lists, so it cannot be drawn as its own
  // replacement.
  if (gm) gm->AddNewRandomTerrain();
  gems_.clear();
  coins_.clear();
  hearts_.clear();
  doomed_.clear();
  Gather(transform());
  PoolingManager* pool = gm ? gm->poolingManager.get() : nullptr;
  auto giveBack = [&](std::vector<Coin*>& list, void (PoolingManager::*add)(Coin*), bool park) {
    for (Coin* c : list) {
      eng::GameObject* o = c->gameObject();
      o->transform.SetParent(nullptr);
      o->SetActive(false);
      // Set after detaching, so the local position is also the world position.
      if (park) o->transform.localPosition = {0.0f, PoolingManager::kParkedGemY, 0.0f};
      if (pool) (pool->*add)(c);
    }
  };
  giveBack(gems_, &PoolingManager::AddGem, true);
  giveBack(coins_, &PoolingManager::AddNorrikCoin, false);
  giveBack(hearts_, &PoolingManager::AddHeart, false);
  for (eng::GameObject* o : doomed_) world().Destroy(o);
  for (const auto& c : colliders)
    if (eng::BoxCollider* box = c.get()) box->SetEnabled(true);
  transform().SetParent(nullptr);
  gameObject()->SetActive(false);
  if (!pool) return;
  // Tested before "Slim", so a name holding both goes to the headless pieces.
  if (NameHas(name(), "no head"))
    pool->AddLand(gameObject(), pool->bridgeComponentList);
  else if (NameHas(name(), "Slim"))
    pool->AddLand(gameObject(), pool->bridgeHeadList);
  else
    pool->AddLand(gameObject(), pool->landList);
}

}  // namespace game
