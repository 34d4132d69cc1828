#include "game/scenes/SceneAhead.h"

#include "engine/Engine.h"
#include "engine/services/KeyValueStore.h"
#include "game/items/TimeServiceSettings.h"
#include "game/run/GameManager.h"
#include "game/scenes/Scenes.h"

namespace game {

SceneAhead::SceneAhead(uint32_t seed) : thread_([this, seed] { Run(seed); }) {}

SceneAhead::~SceneAhead() {
  Release();
  thread_.join();
}

void SceneAhead::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
  }
  changed_.notify_all();
}

bool SceneAhead::WaitBuilt() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return done_; });
  return built_;
}

void SceneAhead::Run(uint32_t seed) {
  std::unique_ptr<eng::KeyValueStore> prefs = eng::MakeMemoryStore();
  TimeServiceSettings timeService;  // none: the shop shows its default selection
  bool built = false;
  {
    eng::Engine engine(seed, prefs.get());
    eng::World& world = engine.world();
    world.log.SetSink([](const std::string&) {});
    world.SetService<TimeServiceSettings>(&timeService);
    RegisterScenes(world);
    GameManager::OnBeforeSceneLoadRuntimeMethod(*prefs);
    world.scenes.LoadScene("LoadingScene");
    engine.Step(0.0f, false);  // builds the loading scene and what it keeps for the game scene
    world.scenes.LoadScene("Game");
    engine.Step(eng::Engine::kStep, false);  // the loading scene starts, then the game scene is built
    built = world.scenes.activeSceneName() == "Game";
    {
      std::unique_lock<std::mutex> lock(mutex_);
      done_ = true;
      built_ = built;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    }
    world.SetService<TimeServiceSettings>(nullptr);
  }
}

}  // namespace game
