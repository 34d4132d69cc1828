#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/io/KeyValueStore.h"

namespace app {

// One launch of the game: the stored preferences, the engine and the scenes, started as on a phone:
// "auto" = 0 stored once before the first scene loads, then the "Game" scene.
class GameSession {
 public:
  struct Config {
    uint32_t seed = 1;
    std::string dataDir;  // empty: in-memory preferences (tests)
    bool echoLog = true;  // log lines to stderr
  };
  explicit GameSession(const Config& config);
  ~GameSession();

  eng::Engine& engine() { return *engine_; }
  eng::World& world() { return engine_->world(); }
  eng::KeyValueStore& prefs() { return *prefs_; }
  // Another game holds the data folder: this session runs on an empty memory store and must not be played.
  bool dataDirInUse() const { return dataDirInUse_; }
  // One fixed headless frame.
  void StepFixed() { engine_->Step(kFixedFrame); }

  static constexpr float kFixedFrame = 1.0f / 60.0f;

 private:
  std::unique_ptr<eng::KeyValueStore> prefs_;
  std::unique_ptr<eng::Engine> engine_;
  std::function<void(const std::string&)> closingLog_;
  bool dataDirInUse_ = false;
};

}  // namespace app
