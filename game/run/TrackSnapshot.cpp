/*
 * Reads the laid track and the collectible pools through the scene's GameManager into one JSON
 * object. Each child of the land container becomes a piece, and a recursive walk gathers its
 * obstacles and collectibles.
 */
#include "game/run/TrackSnapshot.h"

#include "engine/core/World.h"
#include "game/run/Coin.h"
#include "game/run/GameManager.h"
#include "game/run/PoolingManager.h"

namespace game {

namespace {

// Adds to the caller's list and count, so both must start empty for each piece. A group holding
// three coins and one obstacle adds 3 and one name.
void Describe(const eng::Transform& node, nlohmann::ordered_json& obstacles, int& collectibles) {
  for (const eng::Transform* child : node.children()) {
    const eng::GameObject* o = child->gameObject();
    if (o->GetComponent<Coin>()) {
      ++collectibles;
      continue;
    }
    // The walk stops at an obstacle: its parts are not listed, nor are coins below it counted.
    if (o->tag == "obstacle") {
      obstacles.push_back(o->name);
      continue;
    }
    Describe(*child, obstacles, collectibles);
  }
}

// Counts the handles that still resolve: five entries with two gone give 3.
int Live(const PoolingManager::CoinStack& stack) {
  int n = 0;
  for (const auto& c : stack) n += c ? 1 : 0;
  return n;
}

}  // namespace

nlohmann::ordered_json TrackSnapshot(eng::World& world) {
  eng::GameObject* gmObject = world.Find("GameManager");
  GameManager* gm = gmObject ? gmObject->GetComponent<GameManager>() : nullptr;
  if (!gm) return nullptr;
  nlohmann::ordered_json out;
  nlohmann::ordered_json pieces = nlohmann::ordered_json::array();
  // With no container, "pieces" stays an empty array, not null.
  if (eng::GameObject* container = gm->landContainer.get())
    for (const eng::Transform* piece : container->transform.children()) {
      nlohmann::ordered_json p;
      p["name"] = piece->gameObject()->name;
      p["z"] = piece->localPosition.z;
      nlohmann::ordered_json obstacles = nlohmann::ordered_json::array();
      int collectibles = 0;
      Describe(*piece, obstacles, collectibles);
      p["obstacles"] = std::move(obstacles);
      p["collectibles"] = collectibles;
      pieces.push_back(std::move(p));
    }
  out["pieces"] = std::move(pieces);
  nlohmann::ordered_json pools;
  if (const PoolingManager* pool = gm->poolingManager.get()) {
    pools["freeGems"] = Live(pool->gemStack);
    pools["freeCoins"] = Live(pool->deviriRudeDtack);
    pools["freeHearts"] = Live(pool->heartStack);
    pools["gemsInExistence"] = pool->gemsInExistence;
  } else {
    // The keys remain with null values, which sets a missing pool apart from an empty one.
    for (const char* key : {"freeGems", "freeCoins", "freeHearts", "gemsInExistence"}) pools[key] = nullptr;
  }
  pools["terrainsSpawnedNumber"] = GameManager::shared(gm->world()).terrainsSpawnedNumber;
  out["pools"] = std::move(pools);
  return out;
}

}  // namespace game
