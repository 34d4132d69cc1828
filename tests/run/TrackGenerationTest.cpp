// Terrain generation, recycling, collectibles and the kept gems on the real game scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "game/run/Coin.h"
#include "game/run/CoinReferences.h"
#include "game/run/TrackSnapshot.h"
#include "tests/run/TrackFixture.h"

namespace {

using game::Coin;
using game::GameManager;

// Lays track piece by piece on the game scene and checks what each piece carries and what becomes
// of it once passed. One group of tests sums up long tracks as records and compares neighbours;
// the others move or spawn a single piece and look at the pools afterwards. StartTrack must come
// before LayNext, which recycles the oldest piece to get a new one, so the same objects return
// many times. A reload replaces the scene, and the fixture's pointers must then be bound again.
enum class Kind { Plain, Head, Span };

// A record is taken as soon as a piece is laid, because the object is reused later and the
// manager's counters move on.
struct Laid {
  int number;  // terrainsSpawnedNumber once laid
  Kind kind;
  bool token, barrier;
  int obstacles;
  // Spans still to come after this piece, as the manager counted them when the record was made.
  int bridgePiecesLeft;
};

// Only the object's name is looked at, and a name with neither mark counts as plain.
Kind KindOf(const eng::GameObject* piece) {
  if (TrackFixture::Has(piece->name, "Slim")) return Kind::Head;
  if (TrackFixture::Has(piece->name, "no head")) return Kind::Span;
  return Kind::Plain;
}

class TrackGeneration : public TrackFixture {
 protected:
  Laid Describe(const eng::GameObject* piece) {
    int obstacles = 0;
    // Placed obstacles stand right under the piece; a head's own deep water is part of it.
    for (eng::GameObject* o : Tagged(piece, "obstacle"))
      obstacles += o->transform.parent() == &piece->transform && o->name != "Deep water";
    // The values fill Laid by position. Swapping the two neighbouring bools would still compile,
    // so keep this order in step with the fields.
    return {GameManager::shared(world()).terrainsSpawnedNumber,
            KindOf(piece),
            HasToken(piece),
            HasExtraBarrier(piece),
            obstacles,
            gm->bridgePiecesLeft};
  }

  // Gives the records oldest first, so index i holds piece i + 1. The four initial pieces are
  // always included, and LayNext supplies the rest: 2996 calls for a count of 3000.
  std::vector<Laid> LayMany(int count) {
    StartTrack();
    std::vector<Laid> laid;
    // The initial four, oldest first.
    for (int i = container->childCount() - 1; i >= 0; --i) {
      laid.push_back(Describe(container->GetChild(i)->gameObject()));
      // All four are described after the last was laid, when the counter already reads 4, so each
      // takes its place in the list, 1 to 4, instead.
      laid.back().number = int(laid.size());
    }
    while (int(laid.size()) < count) laid.push_back(Describe(LayNext()));
    return laid;
  }
};

TEST_F(TrackGeneration, PieceTypeRulesHoldOverALongTrack) {
  const std::vector<Laid> laid = LayMany(3000);
  int barriers = 0, heads = 0, tokens = 0;
  for (size_t i = 0; i < laid.size(); ++i) {
    const Laid& p = laid[i];
    // The checks below look at neighbours by index, which means nothing if a number was skipped or
    // repeated, so the test stops here.
    ASSERT_EQ(p.number, int(i) + 1);
    // Tokens lie on every 12th piece from program start when it is plain; never on the first three,
    // which carry nothing at all.
    EXPECT_EQ(p.token, p.kind == Kind::Plain && p.number % 12 == 0 && p.number > 3) << "piece " << p.number;
    if (p.number <= 3) {
      EXPECT_EQ(p.obstacles, 0) << "piece " << p.number;
    }
    tokens += p.token;
    // A barrier on piece 12 has index 11, so indices 12 to 14 are checked: pieces 13, 14 and 15
    // must be plain, and 16 is the first that may be a head.
    if (p.barrier) {
      ++barriers;
      EXPECT_TRUE(p.token);
      // A bridge needs more than two pieces since the barrier, counted before the next is laid.
      for (size_t k = i + 1; k < std::min(laid.size(), i + 4); ++k)
        EXPECT_EQ(laid[k].kind, Kind::Plain)
            << "bridge piece " << laid[k].number << " after the barrier on " << p.number;
    }
    if (p.kind == Kind::Head) {
      ++heads;
      // This count sets how far the loop below looks ahead. With 3 left, the three pieces after
      // the head must be spans, making a bridge of four pieces in all; with 4 left it is five.
      ASSERT_TRUE(p.bridgePiecesLeft == 3 || p.bridgePiecesLeft == 4) << p.bridgePiecesLeft;
      EXPECT_EQ(laid[i - 1].kind, Kind::Plain) << "a head follows a plain piece";
      // The bridge runs to its end.
      for (size_t k = i + 1; k <= i + size_t(p.bridgePiecesLeft) && k < laid.size(); ++k)
        EXPECT_EQ(laid[k].kind, Kind::Span)
            << "piece " << laid[k].number << " of the bridge from " << p.number;
    }
    // Looking back finds a span that no head started, which the walk forward from each head would
    // miss.
    if (p.kind == Kind::Span) {
      EXPECT_NE(laid[i - 1].kind, Kind::Plain) << "a headless piece follows a bridge piece";
    }
    if (p.kind != Kind::Plain) {
      EXPECT_EQ(p.obstacles, 0);
    }
  }
  // The rules above sit behind conditions and would pass on a track without barriers or bridges.
  // Of 3000 pieces 250 have a number divisible by 12, and those that fall on a bridge carry no
  // token, hence the lower bar of 150.
  EXPECT_GT(barriers, 10);
  EXPECT_GT(heads, 50);
  EXPECT_GT(tokens, 150);
}

TEST_F(TrackGeneration, EveryPassOfABridgePieceGetsItsRowAndHeadsLayItHigher) {
  StartTrack();
  std::set<const eng::GameObject*> used;
  int reuses = 0, reusesWithRow = 0, headRows = 0;
  for (int i = 0; i < 600; ++i) {
    eng::GameObject* piece = LayNext();
    const Kind kind = KindOf(piece);
    if (kind == Kind::Plain) continue;
    const std::vector<Coin*> row = piece->GetComponentsInChildren<Coin>();
    // The insertion reports false for a piece seen before. Only such a return shows that recycling
    // made the piece ready to lay a row again.
    if (!used.insert(piece).second) {
      ++reuses;
      reusesWithRow += !row.empty();
    }
    // A bridge head's row sits on the taller line its name asks for; it carries no arcs.
    if (kind == Kind::Head && !row.empty()) {
      ++headRows;
      for (Coin* c : row) EXPECT_FLOAT_EQ(c->transform().localPosition.y, 2.2f) << piece->name;
    }
  }
  ASSERT_GT(reuses, 50);
  // Up to a tenth of the reuses may lack a row. The division rounds down, so 55 reuses need at
  // least 49 rows.
  EXPECT_GE(reusesWithRow, reuses * 9 / 10) << reusesWithRow << " of " << reuses << " reuses got a row";
  EXPECT_GT(headRows, 10);
}

TEST_F(TrackGeneration, AnEmptyHeadListFallsBackToAPlainPieceOfTypeEleven) {
  StartTrack();
  pool->bridgeHeadList.clear();
  // With a plain piece last and no bridge under way a head is allowed, so the empty list is what
  // forces the fallback when type 12 is asked for below.
  gm->lastPieceWasPlain = true;
  gm->bridgePiecesLeft = 0;
  GameManager::shared(world()).terrainsSpawnedNumber = 40;  // obstacles are due, no token
  gm->SpawnTerrain({0.0f, 0.8f, 80.0f}, 12);
  EXPECT_TRUE(Has(Newest()->name, "Land_Type_")) << Newest()->name;
  EXPECT_TRUE(gm->lastPieceWasPlain);
  EXPECT_EQ(gm->bridgePiecesLeft, 0);
  // No frame has run since the piece was spawned, so it has yet to lay its row.
  EXPECT_FALSE(Newest()->GetComponent<game::Land>()->spawned);
}

TEST_F(TrackGeneration, APassedPieceGivesBackItsCollectiblesAndDropsItsObstaclesAndTokens) {
  StartTrack();
  eng::GameObject* piece = Newest();
  // Lays up to 40 more pieces until one is plain and has an obstacle, since the test needs
  // something to drop.
  for (int i = 0; i < 40 && (KindOf(piece) != Kind::Plain || Tagged(piece, "obstacle").empty()); ++i)
    piece = LayNext();
  ASSERT_EQ(KindOf(piece), Kind::Plain);
  LayNext();  // it is no longer the newest, so the piece laid for it goes at the far end
  ASSERT_NE(world().Instantiate(gm->specialPowerEnablers[1], &piece->transform), nullptr);
  // Handles are kept instead of pointers because they can be tested after their object is
  // destroyed: the collectibles' must still hold, the obstacles' must be empty.
  std::vector<eng::Handle<Coin>> carried;
  for (Coin* c : piece->GetComponentsInChildren<Coin>()) carried.emplace_back(c);
  std::vector<eng::Handle<eng::GameObject>> dropped;
  for (const char* tag : {"obstacle", "key"})
    for (eng::GameObject* o : Tagged(piece, tag)) dropped.emplace_back(o);
  ASSERT_FALSE(carried.empty());
  // One obstacle from the search and the key added by hand make two.
  ASSERT_GE(dropped.size(), 2u);

  // This puts the piece far enough behind the runner to be recycled in the next frame, which also
  // completes the destruction of what it drops.
  piece->transform.localPosition.z = -25.0f;
  Frames(1);

  auto inStack = [](const game::PoolingManager::CoinStack& s, const Coin* c) {
    return std::any_of(s.begin(), s.end(), [&](const auto& h) { return h.get() == c; });
  };
  for (const auto& c : carried) {
    ASSERT_TRUE(c);
    // The name decides which stack must hold the collectible: gems and hearts have their own, and
    // the rest share the third.
    const std::string& n = c->gameObject()->name;
    const auto& stack = Has(n, "Diamond") ? pool->gemStack
                        : Has(n, "Heart") ? pool->heartStack
                                          : pool->deviriRudeDtack;
    EXPECT_TRUE(inStack(stack, c.get())) << n << " given back";
    EXPECT_EQ(c->transform().parent(), nullptr);
    EXPECT_FALSE(c->gameObject()->activeSelf());
    if (Has(n, "Diamond")) {
      EXPECT_EQ(c->transform().position().y, -3000.0f);
    }
  }
  for (const auto& o : dropped) {
    EXPECT_FALSE(o) << "still there after the frame";
  }
  EXPECT_FALSE(piece->activeSelf());
  EXPECT_EQ(piece->transform.parent(), nullptr);
  EXPECT_TRUE(std::any_of(pool->landList.begin(), pool->landList.end(),
                          [&](const auto& h) { return h.get() == piece; }));
  // The piece is inactive by now, so the search has to include inactive objects to prove that
  // nothing was left on it.
  EXPECT_TRUE(piece->GetComponentsInChildren<Coin>(true).empty());
}

TEST_F(TrackGeneration, APassedBridgeHeadKeepsItsOwnObstaclesAndColliders) {
  StartTrack();
  gm->lastPieceWasPlain = true;
  gm->SpawnTerrain({0.0f, 0.8f, 80.0f}, 12);
  eng::GameObject* head = Newest();
  ASSERT_EQ(KindOf(head), Kind::Head);
  std::vector<eng::Handle<eng::GameObject>> own;
  std::set<std::string> names;
  for (eng::GameObject* o : Tagged(head, "obstacle")) {
    own.emplace_back(o);
    names.insert(o->name);
    // With the colliders off beforehand, finding them on after the pass proves that recycling
    // restored them.
    for (eng::BoxCollider* b : o->GetComponentsInChildren<eng::BoxCollider>())
      b->SetEnabled(false);  // struck
  }
  EXPECT_EQ(names, (std::set<std::string>{"Bridgehead Left", "Bridgehead Right", "Deep water"}));

  head->transform.localPosition.z = -25.0f;
  Frames(1);
  EXPECT_FALSE(head->activeSelf());
  EXPECT_TRUE(std::any_of(pool->bridgeHeadList.begin(), pool->bridgeHeadList.end(),
                          [&](const auto& h) { return h.get() == head; }));
  // Unlike obstacles placed on a plain piece, these belong to the head and must outlive the pass,
  // as the head goes back to its list to be laid again.
  for (const auto& o : own) {
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->GetComponent<eng::BoxCollider>()->enabled()) << o->name << " is whole again";
  }
}

TEST_F(TrackGeneration, ACollectiblesTriggerStaysOffUntilItIsWithinFiveUnits) {
  StartTrack();
  eng::GameObject* piece = Newest();
  std::set<Coin*> earlier;  // its arcs and the row it laid itself
  for (Coin* c : piece->GetComponentsInChildren<Coin>()) earlier.insert(c);
  // Adds a row of its own at a known column; subtracting the earlier collectibles leaves just that
  // row to watch.
  gm->SpawnCoinsMethodThree(piece, 1.2f);
  std::vector<Coin*> row;
  for (Coin* c : piece->GetComponentsInChildren<Coin>())
    if (!earlier.count(c)) row.push_back(c);
  ASSERT_GE(row.size(), 8u);

  GameManager::shared(world()).speed = 28.0f;
  // The track moves 0.6 * 28 / 60 = 0.28 units a frame. The switch may fall a frame to either side
  // of 5, so nothing is checked between 4.72 and 5.28.
  const float step = 0.6f * 28.0f / 60.0f;
  int live = 0;
  // Ends when the piece is recycled and loses its parent, or after 300 frames, which is 84 units
  // of track.
  for (int f = 0; f < 300 && piece->transform.parent(); ++f) {
    Frames(1);
    for (Coin* c : row) {
      if (!c->gameObject()->activeInHierarchy()) continue;
      const float z = c->transform().position().z;
      const bool on = c->GetComponent<eng::BoxCollider>()->enabled();
      if (z > 5.0f + step) {
        EXPECT_FALSE(on) << "on at z " << z;
      }
      if (z < 5.0f - step) {
        EXPECT_TRUE(on) << "off at z " << z;
        ++live;
      }
    }
  }
  // Without this the test would pass even if no collectible ever came near enough to be switched
  // on.
  EXPECT_GT(live, 0);
}

TEST_F(TrackGeneration, PickupSoundsCycleStartingWithTheSecond) {
  const size_t n = pool->coinAudio.size();
  ASSERT_GE(n, 2u);
  for (const auto& s : pool->coinAudio) EXPECT_TRUE(s->clip()) << "assets/Audio/coin*.ogg not loaded";
  std::vector<int> order;
  for (size_t k = 0; k < n + 1; ++k) {
    // The source whose serial changes is the one that played. If a call played two or none, the
    // order would differ in length from the expected one.
    std::vector<uint64_t> before;
    for (const auto& s : pool->coinAudio) before.push_back(s->playSerial());
    pool->MakeSound();
    for (size_t i = 0; i < n; ++i)
      if (pool->coinAudio[i]->playSerial() != before[i]) order.push_back(int(i));
  }
  std::vector<int> expected;
  // With three sounds this gives 1, 2, 0, 1: the extra call shows that the cycle goes round.
  for (size_t k = 1; k <= n + 1; ++k) expected.push_back(int(k % n));
  EXPECT_EQ(order, expected);
}

TEST_F(TrackGeneration, GemsSurviveAReloadAsTheSameObjects) {
  eng::GameObject* keeperObject = world().FindWithTag("coinReferences");
  ASSERT_NE(keeperObject, nullptr);
  auto* keeper = keeperObject->GetComponent<game::CoinReferences>();
  ASSERT_EQ(keeper->pooledCoins.size(), 30u);
  std::vector<Coin*> gems;
  for (const auto& h : keeper->pooledCoins) gems.push_back(h.get());
  // The list checks that each slot still holds the same gem, while this set tells whether a gem in
  // the stack is one of them, whatever its place.
  const std::set<Coin*> made(gems.begin(), gems.end());

  StartTrack();
  for (int i = 0; i < 6; ++i) LayNext();
  // A gem with a parent hangs under a piece, and that is the hard case: the reload takes the piece
  // away and the gem has to stay.
  int onTrack = 0;
  for (Coin* g : gems) onTrack += g->transform().parent() != nullptr;
  ASSERT_GT(onTrack, 0) << "some kept gems are out on the track";

  gm->Restart();
  Frames(1);  // the reload happens at the end of this frame
  // The manager, pool and container found before the reload are gone with the old scene. The
  // keeper pointer needs no refresh, as the next check confirms.
  Bind();
  EXPECT_EQ(world().FindWithTag("coinReferences"), keeperObject);
  // Every kept gem survives, on the track or not, and they are all the pool counts: it makes none.
  ASSERT_EQ(keeper->pooledCoins.size(), 30u);
  for (size_t i = 0; i < gems.size(); ++i) EXPECT_EQ(keeper->pooledCoins[i].get(), gems[i]) << "gem " << i;
  // The count and the stack agree at 30, so no gem is still held to be out on the old track.
  EXPECT_EQ(pool->gemsInExistence, 30);
  EXPECT_EQ(pool->gemStack.size(), 30u);
  for (const auto& g : pool->gemStack) {
    EXPECT_TRUE(made.count(g.get())) << "a new gem in the stack";
    EXPECT_FALSE(g->gameObject()->activeSelf());
  }
  // Run and reload again and again: the gems in the world never pass the cap of 30.
  for (int reload = 0; reload < 3; ++reload) {
    SCOPED_TRACE(reload);
    StartTrack();
    for (int i = 0; i < 12; ++i) LayNext();
    int inWorld = 0;
    // Inactive gems are counted too, so those waiting in the stack add to those on the track and a
    // surplus cannot hide.
    for (Coin* c : world().FindObjectsOfType<Coin>(true)) inWorld += Has(c->gameObject()->name, "Diamond");
    EXPECT_LE(inWorld, pool->maxGems);
    gm->Restart();
    Frames(1);
    Bind();
    EXPECT_EQ(pool->gemsInExistence, 30);
  }
}

TEST_F(TrackGeneration, SnapshotListsPiecesNewestFirstAndThePools) {
  StartTrack();
  const auto snap = game::TrackSnapshot(world());
  ASSERT_TRUE(snap.is_object());
  // Only the initial pieces exist, since LayNext has not been called.
  ASSERT_EQ(snap["pieces"].size(), 4u);
  EXPECT_EQ(snap["pieces"][0]["name"], Newest()->name);
  EXPECT_FLOAT_EQ(snap["pieces"][0]["z"].get<float>(), Newest()->transform.localPosition.z);
  EXPECT_GT(snap["pieces"][0]["collectibles"].get<int>(), 0);
  EXPECT_EQ(snap["pools"]["terrainsSpawnedNumber"], 4);
  EXPECT_EQ(snap["pools"]["gemsInExistence"], pool->gemsInExistence);
  EXPECT_EQ(snap["pools"]["freeGems"], int(pool->gemStack.size()));
  std::vector<std::string> keys;
  for (auto it = snap["pools"].begin(); it != snap["pools"].end(); ++it) keys.push_back(it.key());
  // Comparing lists fixes the order of the keys as well as their names, and that order is not
  // alphabetical.
  EXPECT_EQ(keys, (std::vector<std::string>{"freeGems", "freeCoins", "freeHearts", "gemsInExistence",
                                            "terrainsSpawnedNumber"}));
}

}  // namespace
