#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/services/KeyValueStore.h"
#include "game/run/GameManager.h"
#include "game/scenes/Scenes.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/Steps.h"

// A real game built headless: in-memory preferences, a seeded world, fixed 1/60 s frames.
class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override { Boot(1); }

  void Boot(uint32_t seed, const std::string& scene = "Game") {
    MakeEngine(seed);
    game::GameManager::OnBeforeSceneLoadRuntimeMethod(*prefs);
    if (scene == "Game") {
      // As at a launch: the loading scene makes the kept objects (music, services, the gems), then the
      // game scene comes in at once.
      Load("LoadingScene");
    }
    Load(scene);
  }
  // A fresh engine seeded `seed` over `prefs` (made in memory when there is none), the game's scenes known.
  void MakeEngine(uint32_t seed) {
    if (!prefs) prefs = eng::MakeMemoryStore();
    engine = std::make_unique<eng::Engine>(seed, prefs.get());
    game::RegisterScenes(engine->world());
  }
  void Load(const std::string& scene) {
    engine->world().scenes.LoadScene(scene);
    engine->Step(0.0f);  // the load happens at the end of this frame
  }

  eng::World& world() { return engine->world(); }
  void Frames(int n) { StepFrames(*engine, n); }
  void Seconds(float s) { StepSeconds(*engine, s); }
  template <class T>
  T* Find(const std::string& name) {
    eng::GameObject* o = world().Find(name);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // Clicks the active, interactable button on the named object; fails the test if there is none.
  void Tap(const std::string& name) {
    eng::GameObject* o = world().Find(name);
    ASSERT_NE(o, nullptr) << "no active object named " << name;
    auto* b = o->GetComponent<eng::Button>();
    ASSERT_NE(b, nullptr) << name << " has no button";
    ASSERT_TRUE(b->Click()) << name << " is not interactable";
  }

  std::unique_ptr<eng::KeyValueStore> prefs;
  std::unique_ptr<eng::Engine> engine;
};

// The same game with game services the test controls, in place before the scene's first frame; `Boot`
// loads the one scene asked for (no loading scene first) and starts it.
class ServicesGameFixture : public GameFixture {
 protected:
  void SetUp() override {
    // Again inside a test, for a table of fresh games: the old game goes first.
    if (engine) engine->world().Clear();
    services.reset();
    engine.reset();
    prefs = eng::MakeMemoryStore();
    MakeEngine(1);
    services = std::make_unique<FakeGameServices>(engine->world());
    engine->world().SetService<eng::GameServices>(services.get());
  }
  void TearDown() override { engine->world().Clear(); }
  void Boot(const std::string& scene = "Game") {
    game::GameManager::OnBeforeSceneLoadRuntimeMethod(*prefs);
    Load(scene);  // built at the end of this frame
    Frames(1);    // and started in this one
  }

  std::unique_ptr<FakeGameServices> services;
};
