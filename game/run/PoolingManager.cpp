#include "game/run/PoolingManager.h"

#include <algorithm>

#include "engine/core/World.h"
#include "game/run/Coin.h"
#include "game/run/CoinReferences.h"

namespace game {

namespace {
constexpr size_t kStackCapacity = 64;  // more than the pool ever holds, so pushes never reallocate
}

void PoolingManager::Awake() {
  if (world().scenes.activeSceneName() == "LoadingScene") {
    if (CoinReferences* keeper = coinReferences.get()) CreateKeptGems(world(), gemTemplate, *keeper);
    return;
  }
  gemStack.clear();
  deviriRudeDtack.clear();
  heartStack.clear();
  gemStack.reserve(kStackCapacity);
  deviriRudeDtack.reserve(kStackCapacity);
  heartStack.reserve(kStackCapacity);
  landList = landListInitial;
  bridgeHeadList = bridgeHeadListInitial;
  bridgeComponentList = bridgeComponentListInitial;
  if (eng::GameObject* keeperObject = world().FindWithTag("coinReferences")) {
    coinReferences = keeperObject->GetComponent<CoinReferences>();
    if (CoinReferences* keeper = coinReferences.get()) {
      // The count is the kept gems still alive, so the pool never makes more than the cap allows.
      auto& kept = keeper->pooledCoins;
      kept.erase(std::remove_if(kept.begin(), kept.end(), [](const eng::Handle<Coin>& g) { return !g; }),
                 kept.end());
      gemsInExistence = int(kept.size());
      for (const eng::Handle<Coin>& gem : kept) {
        // A gem that was on the track when the scene reloaded is still active where it floated
        // (and could be picked up in the menu); free gems are inactive everywhere else.
        gem->gameObject()->SetActive(false);
        gemStack.push_back(gem);
      }
    }
  }
}

void PoolingManager::CreateKeptGems(eng::World& world, const eng::PrefabPtr& gemTemplate,
                                    CoinReferences& keeper, int count) {
  for (int i = 0; i < count; ++i) {
    eng::GameObject* o = world.Instantiate(gemTemplate);
    if (!o) return;
    Coin* gem = o->GetComponent<Coin>();
    if (!gem) return;
    Clean(gem);
    o->transform.localPosition = {0.0f, kParkedGemY, 0.0f};
    keeper.pooledCoins.emplace_back(gem);
    world.DontDestroyOnLoad(o);
  }
}

eng::GameObject* PoolingManager::GetLand(PieceList& list) {
  if (list.empty()) return nullptr;
  const int i = world().random.Range(0, int(list.size()));
  eng::GameObject* piece = list[size_t(i)].get();
  list.erase(list.begin() + i);
  return piece;
}

eng::GameObject* PoolingManager::GetLastLand() {
  if (landList.empty()) return nullptr;
  eng::GameObject* piece = landList.back().get();
  landList.pop_back();
  return piece;
}

void PoolingManager::AddLand(eng::GameObject* piece, PieceList& list) {
  list.emplace_back(piece);
}

Coin* PoolingManager::Pop(CoinStack& stack) {
  // A collectible destroyed since it was handed back is skipped.
  while (!stack.empty()) {
    Coin* c = stack.back().get();
    stack.pop_back();
    if (c) return c;
  }
  return nullptr;
}

Coin* PoolingManager::Create(const eng::PrefabPtr& prefab) {
  eng::GameObject* o = world().Instantiate(prefab);
  return o ? o->GetComponent<Coin>() : nullptr;
}

Coin* PoolingManager::GetGem() {
  if (Coin* gem = Pop(gemStack)) {
    Clean(gem);
    return gem;
  }
  if (gemsInExistence >= maxGems) return nullptr;
  Coin* gem = Create(gemTemplate);
  if (!gem) return nullptr;
  Clean(gem);
  ++gemsInExistence;
  // A gem made during a run joins the kept ones, so it too survives the next reload.
  if (CoinReferences* keeper = coinReferences.get()) {
    keeper->pooledCoins.emplace_back(gem);
    world().DontDestroyOnLoad(gem->gameObject());
  }
  return gem;
}

Coin* PoolingManager::GetNorrikCoin() {
  // Cleaned like a gem: a coin collected on an earlier pass would come back invisible and untouchable.
  if (Coin* coin = Pop(deviriRudeDtack)) {
    Clean(coin);
    return coin;
  }
  if (norrikCointInExistence >= maxCoins) return nullptr;
  Coin* coin = Create(norrikCoinTemplate);
  if (coin) ++norrikCointInExistence;
  return coin;
}

Coin* PoolingManager::GetHeart() {
  if (Coin* heart = Pop(heartStack)) {
    Clean(heart);
    return heart;
  }
  if (heartsInExistence >= maxHearts) return nullptr;
  Coin* heart = Create(heartTemplate);
  if (heart) ++heartsInExistence;
  return heart;
}

void PoolingManager::AddGem(Coin* gem) {
  gemStack.emplace_back(gem);
}
void PoolingManager::AddNorrikCoin(Coin* coin) {
  deviriRudeDtack.emplace_back(coin);
}
void PoolingManager::AddHeart(Coin* heart) {
  heartStack.emplace_back(heart);
}

void PoolingManager::Clean(Coin* coin) {
  if (!coin) return;
  coin->destroyed = false;
  coin->start = coin->destination = glm::vec3(0.0f);
  coin->startingScale = coin->targetScale = glm::vec3(0.0f);
  coin->passedTime = 0.0f;
  coin->animStartTime = 0.0f;
  eng::Transform& t = coin->transform();
  t.localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  t.localPosition = glm::vec3(0.0f);
  t.localScale = glm::vec3(1.0f);
}

void PoolingManager::MakeSound() {
  if (coinAudio.empty()) return;
  soundIndex = (soundIndex + 1) % int(coinAudio.size());
  if (eng::AudioSource* s = coinAudio[size_t(soundIndex)].get()) s->Play();
}

}  // namespace game
