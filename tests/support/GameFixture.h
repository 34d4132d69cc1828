#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/services/KeyValueStore.h"
#include "game/run/GameManager.h"
#include "game/scenes/Scenes.h"

// A real game built headless: in-memory preferences, a seeded world, fixed 1/60 s frames.
class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override { Boot(1); }

  void Boot(uint32_t seed, const std::string& scene = "Game") {
    if (!prefs) prefs = eng::MakeMemoryStore();
    engine = std::make_unique<eng::Engine>(seed, prefs.get());
    game::RegisterScenes(engine->world());
    game::GameManager::OnBeforeSceneLoadRuntimeMethod(*prefs);
    if (scene == "Game") {
      // As at a launch: the loading scene makes the kept objects (music, services, the gems), then the
      // game scene comes in at once.
      engine->world().scenes.LoadScene("LoadingScene");
      engine->Step(0.0f);
    }
    engine->world().scenes.LoadScene(scene);
    engine->Step(0.0f);  // the load happens at the end of this frame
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
