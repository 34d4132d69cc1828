#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/services/Analytics.h"
#include "engine/services/GameServices.h"
#include "engine/services/HttpClient.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/OnlineAccount.h"
#include "game/items/TimeServiceSettings.h"
#include "platform/shared/SimulatedAdNetwork.h"
#include "replay/Recorder.h"

namespace app {

class GhostRun;
class SessionPlatform;

// One launch of the game: the stored preferences, the engine and the scenes, started as on a phone:
// "auto" = 0 stored once before the first scene loads, then the "LoadingScene", which loads "Game".
class GameSession {
 public:
  struct Config {
    uint32_t seed = 1;
    std::string dataDir;                    // empty: in-memory preferences (tests)
    bool echoLog = true;                    // log lines to stderr
    bool verbose = false;                   // the debug lines too (they are kept in the log either way)
    std::shared_ptr<eng::HttpClient> http;  // null: the platform's web requests
    plat::SimulatedAdNetwork::Config ads;   // the stand-in ad network's fill, video length and platform
    std::string analyticsEndpoint;          // empty: events go to a JSON-lines file in the data folder
    std::string analyticsToken;             // sent as a bearer header, never logged
    // Game services: the given ones, else the local ones on `cloudFolder` ("cloud" in the data folder
    // when empty); none at all with neither a folder nor a data folder (tests).
    std::shared_ptr<eng::GameServices> gameServices;
    std::string cloudFolder;
    // The game's server ("https://..."): when set, the game services are the server's instead of the
    // local folder's, signing in with a device id kept in the data folder.
    std::string gameServicesUrl;
    std::string signIn = "succeed";  // "succeed", "fail" or "never"
    std::string timeServiceUrl;      // empty: no time service (the shop shows its default selection)
    bool record = true;              // every run recorded as a replay (the best one kept in the data folder)
    // Nothing of the session leaves it: in-memory preferences, no game services, no analytics (a ghost run
    // beside the player's session, on any platform).
    bool sandboxed = false;
  };
  // On the desktop's pieces (SQLite, libcurl, the local cloud folder).
  explicit GameSession(const Config& config);
  // On the given platform's pieces.
  GameSession(const Config& config, std::shared_ptr<SessionPlatform> platform);
  ~GameSession();

  eng::Engine& engine() { return *engine_; }
  eng::World& world() { return engine_->world(); }
  eng::KeyValueStore& prefs() { return *prefs_; }
  // Another game holds the data folder: this session has an empty memory store and no scene; it must not be
  // played.
  bool dataDirInUse() const { return dataDirInUse_; }
  eng::HttpClient& http() { return *http_; }
  eng::GameServices* gameServices() { return services_.get(); }
  // One step of the rules (Engine::kStep); the ad network's events due by then are raised before it returns, so
  // the next step hands them over whatever the threads' timing. `present`: draw and sound at its end.
  // While a ghost run plays, the steps are its own and the game waits.
  void StepFixed(bool present = true);
  // The window's input: to the game, or while a ghost run plays, Escape (or Back) ends it and the rest is
  // dropped.
  void QueueInput(const eng::InputEvent& e);
  // What the window draws: the ghost run's engine while one plays, else the game's.
  eng::Engine& shownEngine();
  // Plays a leaderboard place's replay as a ghost run (see GhostRun); false, with a log line, when the
  // bytes are no replay of these rules. The leaderboard shows again when it ends.
  bool PlayGhost(const std::vector<uint8_t>& replay, const std::string& name);
  void EndGhost();
  const GhostRun* ghost() const { return ghost_.get(); }
  // Fixed frames until the scene `name` is active, at most `maxSeconds` of them; whether it came.
  bool StepUntilScene(const std::string& name, float maxSeconds);

  static constexpr float kFixedFrame = eng::Engine::kStep;
  // The runs' replays; null when not recording.
  replay::Recorder* recorder() { return recorder_.get(); }
  // The advertising network's settings, as a replay keeps them.
  static replay::StartState AdSettings(const plat::SimulatedAdNetwork::Config& ads);

 private:
  std::shared_ptr<SessionPlatform> platform_;
  std::unique_ptr<eng::KeyValueStore> prefs_;
  std::unique_ptr<eng::Engine> engine_;
  std::function<void(const std::string&)> closingLog_;
  // Where the store's lines go: held until the engine's log exists, then the log, then stderr at closing.
  std::shared_ptr<std::function<void(const std::string&)>> storeLog_;
  bool dataDirInUse_ = false;
  std::shared_ptr<eng::HttpClient> http_;          // answers through the world's main-thread queue
  std::unique_ptr<plat::SimulatedAdNetwork> ads_;  // raises its events through the same queue
  std::unique_ptr<eng::Analytics> analytics_;      // uploads through http_
  std::shared_ptr<eng::GameServices> services_;
  eng::OnlineAccount* account_ = nullptr;  // the services' account, when they are a server's
  game::TimeServiceSettings timeService_;
  std::unique_ptr<replay::Recorder> recorder_;
  std::unique_ptr<GhostRun> ghost_;
};

}  // namespace app
