// Unit rules of the pools, the obstacle placement and the collectible rows, in a hand-built world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "game/run/CoinReferences.h"
#include "game/run/Land.h"
#include "tests/run/TrackWorld.h"

namespace {

using game::Coin;
using game::PoolingManager;

// ---- Pools ----

using PoolRules = TrackWorld;

// GetLand is given the candidate list and must remove the piece it returns, so a caller can't draw
// the same piece twice. An empty list yields null instead of failing.
TEST_F(PoolRules, GetLandTakesAUniformPieceOutAndIsEmptyHanded) {
  PoolingManager::PieceList list;
  EXPECT_EQ(pool->GetLand(list), nullptr);
  std::map<std::string, int> taken;
  for (int round = 0; round < 400; ++round) {
    list.clear();
    for (const char* n : {"a", "b", "c", "d"}) list.emplace_back(w.CreateObject(n));
    eng::GameObject* p = pool->GetLand(list);
    ASSERT_NE(p, nullptr);
    ++taken[p->name];
    EXPECT_EQ(list.size(), 3u);
    EXPECT_TRUE(std::none_of(list.begin(), list.end(), [&](const auto& h) { return h.get() == p; }));
  }
  // The map holds only names that were drawn, so a piece that never came up would be missed by the
  // loop below; the size check catches it.
  ASSERT_EQ(taken.size(), 4u);
  for (const auto& [name, n] : taken) {
    // With 400 draws over four pieces the standard deviation is about 8.7, so a floor of 60 lies
    // more than four deviations under the expected 100 and still catches a skewed choice.
    EXPECT_GT(n, 60) << name;  // 100 expected each

    pool->landList = {w.CreateObject("first"), w.CreateObject("last")};
  }
  // GetLastLand takes from the back of landList and removes what it returns: the second call sees
  // the piece before it, and the emptied list gives null.
  EXPECT_EQ(pool->GetLastLand()->name, "last");
  EXPECT_EQ(pool->GetLastLand()->name, "first");
  EXPECT_EQ(pool->GetLastLand(), nullptr);
}

TEST_F(PoolRules, GemsAreCleanedAndCappedCoinsAndHeartsAreCappedAtTwo) {
  // 20 gems are counted at creation, so the pool may make 10 more.
  std::vector<Coin*> gems;
  // Nothing is returned to the pool while this loop runs, so it ends when the cap is reached: 20
  // counted plus 10 made is 30. The ten gems stay out, which leaves the one handed back below as
  // the only gem the pool can give.
  for (Coin* g; (g = pool->GetGem()) != nullptr;) gems.push_back(g);
  EXPECT_EQ(gems.size(), 10u);
  EXPECT_EQ(pool->gemsInExistence, 30);

  Coin* g = gems.front();
  g->destroyed = true;
  g->passedTime = 2.0f;
  g->animStartTime = 5.0f;
  g->start = g->destination = g->startingScale = g->targetScale = glm::vec3(3.0f);
  g->transform().localPosition = {4.0f, 5.0f, 6.0f};
  g->transform().localScale = glm::vec3(0.0f);
  g->transform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
  pool->AddGem(g);
  // Getting the same pointer back shows the gem was reused. The checks after it hold for the round
  // trip through AddGem and GetGem, whichever of the two does the cleaning.
  ASSERT_EQ(pool->GetGem(), g);
  EXPECT_FALSE(g->destroyed);
  EXPECT_EQ(g->passedTime, 0.0f);
  EXPECT_EQ(g->animStartTime, 0.0f);
  EXPECT_EQ(g->start, glm::vec3(0.0f));
  EXPECT_EQ(g->targetScale, glm::vec3(0.0f));
  EXPECT_EQ(g->transform().localPosition, glm::vec3(0.0f));
  EXPECT_EQ(g->transform().localScale, glm::vec3(1.0f));
  // glm's quaternion constructor takes w first, so (1, 0, 0, 0) is the identity: the 90 degree
  // turn given above is gone.
  EXPECT_EQ(g->transform().localRotation, glm::quat(1, 0, 0, 0));
  // Handing a gem back does not lower gemsInExistence. With that gem out again the count is still
  // 30, so no replacement may be made.
  EXPECT_EQ(pool->GetGem(), nullptr);

  Coin* c1 = pool->GetNorrikCoin();
  Coin* c2 = pool->GetNorrikCoin();
  ASSERT_NE(c1, nullptr);
  ASSERT_NE(c2, nullptr);
  EXPECT_EQ(pool->GetNorrikCoin(), nullptr);
  // A collected coin or heart comes back clean, as a gem does: not collected, full size.
  Coin* h1 = pool->GetHeart();
  ASSERT_NE(h1, nullptr);
  EXPECT_NE(pool->GetHeart(), nullptr);
  EXPECT_EQ(pool->GetHeart(), nullptr);
  for (Coin* c : {c1, h1}) {
    c->Collect();
    c->passedTime = 1.0f;
    c->transform().localScale = glm::vec3(0.0f);
  }
  pool->AddNorrikCoin(c1);
  pool->AddHeart(h1);
  // c2 is still out and the cap of two is used up, so c1 is the only coin the pool can return; the
  // heart is in the same position.
  ASSERT_EQ(pool->GetNorrikCoin(), c1);
  ASSERT_EQ(pool->GetHeart(), h1);
  for (Coin* c : {c1, h1}) {
    EXPECT_FALSE(c->destroyed);
    EXPECT_EQ(c->passedTime, 0.0f);
    EXPECT_EQ(c->transform().localScale, glm::vec3(1.0f));
  }
}

// The two scenes the pool wakes in: the loading scene makes the kept gems, the game scene takes them.
TEST(PoolScenes, LoadingSceneMakesThirtyKeptGemsAndTheGameSceneStacksTheLiveOnes) {
  // The test builds its own world because the fixture would already have woken a pool outside both
  // scenes.
  eng::World w(3);
  const eng::PrefabPtr gem = TrackWorld::Collectible("Diamond");
  game::CoinReferences* keeper = nullptr;
  w.scenes.Register("LoadingScene", [&](eng::World& world) {
    eng::GameObject* k = world.CreateObject("CoinReferences");
    k->tag = "coinReferences";
    keeper = k->AddComponent<game::CoinReferences>();
    auto* pool = world.CreateObject("PoolingManager")->AddComponent<PoolingManager>();
    pool->gemTemplate = gem;
    pool->coinReferences = keeper;
  });
  PoolingManager* gamePool = nullptr;
  w.scenes.Register("Game", [&](eng::World& world) {
    // This pool is given neither a gem template nor a keeper. It has to find the keeper that
    // outlived the loading scene and take its gems from there.
    gamePool = world.CreateObject("PoolingManager")->AddComponent<PoolingManager>();
  });
  w.scenes.LoadScene("LoadingScene");
  w.EndFrame();
  ASSERT_NE(keeper, nullptr);
  ASSERT_EQ(keeper->pooledCoins.size(), 30u);
  // These pointers serve as identities. After the scene change one of the gems is dead, so from
  // then on they are compared and not dereferenced.
  std::vector<Coin*> made;
  for (const auto& h : keeper->pooledCoins) {
    ASSERT_TRUE(h);
    EXPECT_EQ(h->transform().position(), glm::vec3(0.0f, -3000.0f, 0.0f));
    made.push_back(h.get());
  }

  // One gem dies with a scene (it was on the track).
  made[4]->transform().SetParent(&w.CreateObject("Piece")->transform);
  w.scenes.LoadScene("Game");
  w.EndFrame();
  ASSERT_NE(gamePool, nullptr);
  EXPECT_EQ(gamePool->coinReferences.get(), keeper);
  EXPECT_EQ(gamePool->gemsInExistence, 29) << "the live kept gems";
  EXPECT_EQ(keeper->pooledCoins.size(), 29u) << "the dead one is dropped from the keeper";
  ASSERT_EQ(gamePool->gemStack.size(), 29u);
  for (const auto& h : gamePool->gemStack) {
    // The stacked gems must be the very objects made in the loading scene, not new ones of the
    // same kind.
    EXPECT_NE(std::find(made.begin(), made.end(), h.get()), made.end());
    EXPECT_FALSE(h->gameObject()->activeSelf()) << "free gems wait inactive";
  }
}

// ---- Obstacle placement ----

using ObstacleRules = TrackWorld;

TEST_F(ObstacleRules, ObstaclesKeepTheLargerMinimumDistance) {
  // The distance between two obstacles is the larger of their two minimums: a wide one (2) beside
  // the narrow one (1) still needs 2. On three columns a pair with a wide one therefore fits only
  // on columns 0 and 2.
  gm->extraObstacle = {nullptr, ObstaclePrefab("Wide A", {true, true, true}, 2),
                       ObstaclePrefab("Wide B", {true, true, true}, 2),
                       ObstaclePrefab("Narrow", {true, true, true}, 1)};
  int pairsTwoApart = 0, neighbours = 0;
  for (int i = 0; i < 3000; ++i) {
    eng::GameObject* piece = Piece();
    gm->SpawnObstacles(piece);
    std::map<int, std::string> at;  // column -> name
    for (eng::Transform* c : piece->transform.children()) {
      // Columns lie 1.4 apart around x = 0, so -1.4, 0 and 1.4 become 0, 1 and 2. Rounding comes
      // before the cast because a quotient such as 0.9999 would otherwise be cut to 0.
      const int column = int(std::lround(c->localPosition.x / 1.4f)) + 1;
      EXPECT_EQ(c->localPosition, glm::vec3(1.4f * float(column - 1), 0.0f, 0.0f));
      EXPECT_TRUE(at.emplace(column, c->gameObject()->name).second) << "two obstacles on one column";
    }
    for (const auto& [c, name] : at)
      for (const auto& [d, other] : at) {
        // Skipping d <= c visits each pair once, left column first, and never compares an obstacle
        // with itself.
        if (d <= c) continue;
        const bool wide = name != "Narrow" || other != "Narrow";
        if (d - c == 1) ++neighbours;
        if (wide) {
          EXPECT_GE(d - c, 2) << name << " and " << other << " stand side by side";
          ++pairsTwoApart;
        }
      }
    w.Destroy(piece);
    w.EndFrame();
  }
  // Both counters guard against an empty pass: a generator that placed at most one obstacle per
  // piece would satisfy the distance check without testing it.
  EXPECT_GT(pairsTwoApart, 100);
  EXPECT_GT(neighbours, 100) << "the narrow one may stand next to itself";
}

TEST_F(ObstacleRules, AColumnNoObstacleMayStandOnStaysFree) {
  // Neither obstacle allows the middle column. Both allow column 0 but only Side A allows column
  // 2, so column 2 fills only if the choice respects each obstacle's own flags.
  gm->extraObstacle = {nullptr, ObstaclePrefab("Side A", {true, false, true}, 1),
                       ObstaclePrefab("Side B", {true, false, false}, 1)};
  int placed[3] = {0, 0, 0};
  for (int i = 0; i < 2000; ++i) {
    eng::GameObject* piece = Piece();
    gm->SpawnObstacles(piece);
    for (eng::Transform* c : piece->transform.children())
      ++placed[int(std::lround(c->localPosition.x / 1.4f)) + 1];
    w.Destroy(piece);
    w.EndFrame();
  }
  EXPECT_EQ(placed[1], 0);
  EXPECT_GT(placed[0], 800);  // half the time, always a candidate
  EXPECT_GT(placed[2], 800);
}

TEST_F(ObstacleRules, ArcsRiseOverTheObstacleAndAreLiveAtOnce) {
  gm->extraObstacle = {nullptr, ObstaclePrefab("Pond", {false, true, false}, 1, true)};
  eng::GameObject* piece = nullptr;
  std::vector<Coin*> arc;
  // An arc is not certain on any one piece, so pieces are tried until one carries it. If 200 tries
  // bring none, the size assertion below stops the test before anything is indexed.
  for (int i = 0; i < 200 && arc.empty(); ++i) {
    piece = Piece();
    gm->SpawnObstacles(piece);
    arc = CoinsOn(piece);
  }
  ASSERT_EQ(arc.size(), 5u);
  const float heights[5] = {1.2f, 2.4f, 2.8f, 2.4f, 1.2f};
  const float forward[5] = {-4.5f, -2.25f, 0.0f, 2.25f, 4.5f};
  for (size_t k = 0; k < arc.size(); ++k) {
    // CoinsOn keeps child order, so the arc's laying order is fixed too: from z -4.5 to 4.5 in
    // steps of 2.25, with the peak of 2.8 at the obstacle's own z. x stays 0 because the pond
    // stands only on the middle column.
    EXPECT_EQ(arc[k]->transform().localPosition, glm::vec3(0.0f, heights[k], forward[k]));
    // The template creates its collider disabled, so placing the arc must enable it; no Update has
    // run here that could have done so.
    EXPECT_TRUE(arc[k]->GetComponent<eng::BoxCollider>()->enabled());
    EXPECT_TRUE(arc[k]->gameObject()->activeInHierarchy());
    EXPECT_NEAR(arc[k]->transform().eulerAngles().y, 180.0f, 1e-3f);
  }
}

// ---- Collectible rows ----

using CollectibleRows = TrackWorld;

// A collectible switches its trigger on by the world z of the piece it rides on now: moved from a far
// piece to a near one, it follows the new piece.
TEST_F(CollectibleRows, TheTriggerSwitchesOnByThePieceTheCollectibleRidesOnNow) {
  eng::GameObject* far = w.CreateObject("far");
  far->transform.localPosition.z = 100.0f;
  far->AddComponent<game::Land>();
  eng::GameObject* near = w.CreateObject("near");
  near->AddComponent<game::Land>();
  eng::GameObject* gem = w.CreateObject("gem", &far->transform);
  auto* box = gem->AddComponent<eng::BoxCollider>();
  auto* coin = gem->AddComponent<Coin>();
  box->SetEnabled(false);
  coin->Update();
  EXPECT_FALSE(box->enabled());
  gem->transform.SetParent(&near->transform, false);
  // A coin that remembered its first piece would still read z = 100 here and leave the trigger
  // off. The piece has to be looked up again on each Update.
  coin->Update();
  EXPECT_TRUE(box->enabled());
}

TEST_F(CollectibleRows, NinePatternsAlongTheColumns) {
  const std::set<std::vector<int>> patterns = {{-1, -1, -1, 0, 0, 0, 0, 1, 1, 1},
                                               {0, 0, 1, 1, 0, 0, 1, 1, 0, 0},
                                               {1, 1, 1, 0, 0, 0, 0, -1, -1, -1},
                                               {-1, 0, -1, 0, -1, 0, -1, 0, -1, 0},
                                               {-1, -1, -1, 0, 0, 0, 0, -1, -1, -1},
                                               {1, 1, 1, 0, 0, 0, 0, 1, 1, 1},
                                               {-1, -1, -1, -1, -1, -1, -1, -1},
                                               {0, 0, 0, 0, 0, 0, 0, 0},
                                               {1, 1, 1, 1, 1, 1, 1, 1}};
  eng::GameObject* piece = Piece();
  std::set<std::vector<int>> seen;
  for (int i = 0; i < 300; ++i) {
    gm->SpawnCoinsMethodThree(piece, 1.2f);
    std::vector<int> codes;
    const auto row = CoinsOn(piece);
    for (size_t k = 0; k < row.size(); ++k) {
      const glm::vec3 p = row[k]->transform().localPosition;
      // Codes count columns against the x axis: code -1 lies at x = 1.2 and code 1 at x = -1.2.
      // Dividing by -1.2 turns the position back into its code.
      codes.push_back(int(std::lround(p.x / -1.2f)));
      EXPECT_FLOAT_EQ(p.x, float(codes.back()) * -1.2f);
      EXPECT_FLOAT_EQ(p.y, 1.2f);
      EXPECT_FLOAT_EQ(p.z, float(k) + 1.5f);
      EXPECT_EQ(row[k]->transform().localScale, glm::vec3(1.0f));
      EXPECT_EQ(row[k]->targetScale, glm::vec3(1.0f));
    }
    EXPECT_TRUE(patterns.count(codes)) << "unknown row of " << codes.size();
    seen.insert(codes);
    // Without this the next row would be read together with the old one. The pool would also run
    // dry: it can supply 10 gems, 2 coins and 2 hearts, 14 in all, while a row takes up to 10.
    GiveBack(piece);
  }
  EXPECT_EQ(seen, patterns);
}

TEST_F(CollectibleRows, OnABridgeHeadTheRowFollowsThePlankAndTheHighRowWaitsAtZeroScale) {
  eng::GameObject* head = Piece("Bridge Line Slim 9");
  for (int i = 0; i < 3; ++i) w.CreateObject("part", &head->transform);
  // The row takes its x from the head's third child, which is why three parts are created first.
  // The parts carry no Coin, so CoinsOn leaves them out.
  head->transform.GetChild(2)->localPosition.x = 1.2f;
  gm->SpawnCoinsMethodThree(head, 1.2f);
  const auto row = CoinsOn(head);
  // The shortest patterns have eight places and the pool can fill them, so fewer than eight would
  // mean a row cut short.
  ASSERT_GE(row.size(), 8u);
  for (Coin* c : row) {
    EXPECT_FLOAT_EQ(c->transform().localPosition.x, 1.2f);
  }
  GiveBack(head);

  eng::GameObject* piece = Piece();
  gm->SpawnCoinsMethodThree(piece, 4.5f);  // no runner: not the plane
  const auto high = CoinsOn(piece);
  ASSERT_GE(high.size(), 8u);
  for (Coin* c : high) {
    EXPECT_EQ(c->transform().localScale, glm::vec3(0.0f));
    EXPECT_EQ(c->startingScale, glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(c->transform().localPosition.y, 4.5f);
  }
}

TEST_F(CollectibleRows, ARowStopsAtTheFirstEmptyPoolResult) {
  pool->maxCoins = pool->maxHearts = 0;  // only gems, and only four of them
  // The pool makes gems only while the count is below maxGems, so raising the count leaves room
  // for exactly four.
  pool->gemsInExistence = pool->maxGems - 4;
  eng::GameObject* piece = Piece();
  gm->SpawnCoinsMethodThree(piece, 1.2f);
  EXPECT_EQ(CoinsOn(piece).size(), 4u);
  // A row must also cope with a pool that is empty from the start, since the first piece still
  // holds the four gems.
  gm->SpawnCoinsMethodThree(Piece(), 1.2f);
  EXPECT_EQ(pool->GetGem(), nullptr);
  // The unused ways of laying a row: a straight line and a zigzag.
  GiveBack(piece);
  gm->SpawnCoinsMethodOne(piece, 1.2f);
  for (Coin* c : CoinsOn(piece)) {
    EXPECT_FLOAT_EQ(c->transform().localPosition.x, 0.0f);
  }
  GiveBack(piece);
  gm->SpawnCoinsMethodTwo(piece, 1.2f);
  const auto zigzag = CoinsOn(piece);
  // The same four gems are laid out again after GiveBack, so this row also ends at four, and
  // indexing the first two is valid.
  ASSERT_EQ(zigzag.size(), 4u);
  EXPECT_NE(zigzag[0]->transform().localPosition.x, zigzag[1]->transform().localPosition.x);
}

}  // namespace
