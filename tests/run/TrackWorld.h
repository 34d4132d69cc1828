#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "game/run/Coin.h"
#include "game/run/GameManager.h"
#include "game/run/Obstacle.h"
#include "game/run/PoolingManager.h"

// A hand-built world with a pool, a run controller and plain collectible templates: for the pools'
// and the generation's unit rules without the scene's content.
class TrackWorld : public ::testing::Test {
 public:
  void SetUp() override {
    w.BeginBuild();  // the fields below are set before the pool wakes
    eng::GameObject* poolObject = w.CreateObject("PoolingManager");
    pool = poolObject->AddComponent<game::PoolingManager>();
    pool->gemTemplate = Collectible("Diamond");
    pool->norrikCoinTemplate = Collectible("Coin");
    pool->heartTemplate = Collectible("Heart");
    eng::GameObject* gmObject = w.CreateObject("GameManager");
    gm = gmObject->AddComponent<game::GameManager>();
    container = w.CreateObject("LandContainer");
    gm->landContainer = container;
    gm->poolingManager = pool;
    gm->extraObstacle = {nullptr};
    w.EndBuild();
  }

  static eng::PrefabPtr Collectible(const std::string& name) {
    return eng::MakePrefab(name, [name](eng::World& world, eng::Transform* parent) {
      eng::GameObject* o = world.CreateObject(name, parent);
      o->tag = "coin";
      auto* box = o->AddComponent<eng::BoxCollider>();
      box->isTrigger = true;
      box->SetEnabled(false);
      world.CreateObject("Mundo", &o->transform);
      o->AddComponent<game::Coin>();
      return o;
    });
  }

  static eng::PrefabPtr ObstaclePrefab(const std::string& name, std::array<bool, 3> columns, int distance,
                                       bool arc = false) {
    return eng::MakePrefab(name, [=](eng::World& world, eng::Transform* parent) {
      eng::GameObject* o = world.CreateObject(name, parent);
      o->tag = "obstacle";
      auto* rules = o->AddComponent<game::Obstacle>();
      rules->canSpawnOnColumn = columns;
      rules->minimumColumDistanceBetweenOtherObstacle = distance;
      rules->acceptArcade = arc;
      return o;
    });
  }

  eng::GameObject* Piece(const std::string& name = "Land_Type_5") { return w.CreateObject(name); }

  // Direct children of `piece` carrying a Coin, in child order.
  static std::vector<game::Coin*> CoinsOn(eng::GameObject* piece) {
    std::vector<game::Coin*> out;
    for (eng::Transform* c : piece->transform.children())
      if (auto* coin = c->gameObject()->GetComponent<game::Coin>()) out.push_back(coin);
    return out;
  }

  // Hands every collectible on `piece` back to the pool, as a passed piece does.
  void GiveBack(eng::GameObject* piece) {
    for (game::Coin* c : CoinsOn(piece)) {
      c->transform().SetParent(nullptr);
      c->gameObject()->SetActive(false);
      const std::string& n = c->gameObject()->name;
      if (n == "Diamond")
        pool->AddGem(c);
      else if (n == "Coin")
        pool->AddNorrikCoin(c);
      else
        pool->AddHeart(c);
    }
  }

  eng::World w{11};
  game::PoolingManager* pool = nullptr;
  game::GameManager* gm = nullptr;
  eng::GameObject* container = nullptr;
};
