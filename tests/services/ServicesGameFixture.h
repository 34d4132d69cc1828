#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/services/KeyValueStore.h"
#include "game/run/GameManager.h"
#include "game/scenes/Scenes.h"
#include "tests/support/FakeGameServices.h"

// The real "Game" scene built headless, with game services the test controls in place before the
// scene's first frame.
class ServicesGameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Again inside a test, for a table of fresh games: the old game goes first.
    if (engine) engine->world().Clear();
    services.reset();
    engine.reset();
    prefs = eng::MakeMemoryStore();
    engine = std::make_unique<eng::Engine>(1, prefs.get());
    services = std::make_unique<FakeGameServices>(engine->world());
    engine->world().SetService<eng::GameServices>(services.get());
    game::RegisterScenes(engine->world());
  }
  void TearDown() override { engine->world().Clear(); }
  void Boot(const std::string& scene = "Game") {
    game::GameManager::OnBeforeSceneLoadRuntimeMethod(*prefs);
    engine->world().scenes.LoadScene(scene);
    engine->Step(0.0f);  // built at the end of this frame
    Frames(1);           // and started in this one
  }
  eng::World& world() { return engine->world(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Step(1.0f / 60.0f);
  }
  void Seconds(float s) { Frames(int(s * 60.0f + 0.5f)); }
  template <class T>
  T* Find(const std::string& name) {
    eng::GameObject* o = world().Find(name);
    return o ? o->GetComponent<T>() : nullptr;
  }

  std::unique_ptr<eng::KeyValueStore> prefs;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<FakeGameServices> services;
};
