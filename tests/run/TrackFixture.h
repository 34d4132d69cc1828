#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/run/GameManager.h"
#include "game/run/Land.h"
#include "game/run/PoolingManager.h"
#include "tests/support/GameFixture.h"

// The real game scene with the track driven by hand: the world speed stays 0 unless a test sets it,
// and `LayNext` hands back the oldest piece and lays a new one in a single frame.
class TrackFixture : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    Bind();
  }

  void Bind() {
    gm = Find<game::GameManager>("GameManager");
    pool = Find<game::PoolingManager>("PoolingManager");
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(pool, nullptr);
    ASSERT_TRUE(gm->landContainer);
    container = &gm->landContainer->transform;
  }

  // As the runner's BeginRun does: the initial pieces, then the container (hidden at the menu) shows.
  void StartTrack() {
    game::GameManager::shared(world()).speed = 0.0f;
    gm->GenerateInitialTerrain();
    gm->landContainer->SetActive(true);
    Frames(1);  // the newest piece lays its row
  }

  eng::GameObject* Newest() const { return container->GetChild(0)->gameObject(); }
  eng::GameObject* Oldest() const { return container->GetChild(container->childCount() - 1)->gameObject(); }

  // Everything shifts back one piece; the oldest falls behind and is recycled, which lays the next;
  // a second frame lets the new piece lay its row.
  eng::GameObject* LayNext() {
    for (eng::Transform* c : container->children()) c->localPosition.z -= game::Land::kLength;
    Oldest()->transform.localPosition.z = -30.0f;
    const int before = game::GameManager::shared(world()).terrainsSpawnedNumber;
    Frames(2);
    EXPECT_EQ(game::GameManager::shared(world()).terrainsSpawnedNumber, before + 1);
    return Newest();
  }

 public:
  static bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

  // Direct and deeper children tagged `tag`, not searching below a match.
  static void Tagged(const eng::Transform& node, const std::string& tag, std::vector<eng::GameObject*>& out) {
    for (eng::Transform* c : node.children()) {
      if (c->gameObject()->tag == tag)
        out.push_back(c->gameObject());
      else
        Tagged(*c, tag, out);
    }
  }
  static std::vector<eng::GameObject*> Tagged(const eng::GameObject* piece, const std::string& tag) {
    std::vector<eng::GameObject*> out;
    Tagged(piece->transform, tag, out);
    return out;
  }
  static bool HasToken(const eng::GameObject* piece) {
    for (const char* t : {"key", "hat", "bullet"})
      if (!Tagged(piece, t).empty()) return true;
    return false;
  }
  static bool HasExtraBarrier(const eng::GameObject* piece) {
    for (eng::GameObject* o : Tagged(piece, "obstacle"))
      if (o->name == "Barrier") return true;
    return false;
  }

 protected:
  game::GameManager* gm = nullptr;
  game::PoolingManager* pool = nullptr;
  eng::Transform* container = nullptr;
};
