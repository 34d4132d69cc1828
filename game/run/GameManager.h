#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"

namespace eng {
class Button;
class KeyValueStore;
}  // namespace eng

namespace game {

class Norrik;
class UIManager;
class PoolingManager;
class CircularTimer;
class Obstacle;

// Controller of the game scene: owns the world speed, pauses and resumes the run behind a
// three-second countdown, shows the death panel, restarts by reloading the scene, and lays the track.
class GameManager : public eng::Component {
 public:
  // Shared across scene loads and read by several parts of the game; one set per session (the world holds it).
  struct Shared {
    float speed = 0.0f;             // world speed, units per second; 0 while stopped
    float lastSpeed = 0.0f;         // last speed seen above 90 % of the base speed
    int terrainsSpawnedNumber = 0;  // pieces laid since the session started
  };
  static Shared& shared(eng::World& world) { return world.Owned<Shared>(); }

  // Scene-set.
  int initialPieceCount = 4;
  eng::Handle<eng::GameObject> landContainer;
  eng::PrefabPtr fillTerrain, simple, bridgeNoHead, diamond, norrikCoin, heart;
  eng::PrefabPtr earthTerrain;
  std::vector<eng::PrefabPtr> specialPowerEnablers;  // index 1..3 used
  std::vector<eng::PrefabPtr> extraObstacle;         // 0: extra barrier; 1..: obstacle catalogue
  eng::PrefabPtr fallingPalmTemplate;
  float savedTimeScale = 1.0f;
  eng::Handle<eng::GameObject> pausePanel, storePanel, endPanel;
  eng::Handle<Norrik> norrik;
  eng::Handle<eng::GameObject> coinLoadingScreen, heartLoadingScreen;
  eng::Handle<UIManager> uIManager;
  eng::Handle<PoolingManager> poolingManager;
  std::vector<eng::PrefabPtr> boats;
  eng::Handle<CircularTimer> circularTimer;
  eng::Handle<eng::Button> pauseButton;
  // The rules of each `extraObstacle` template, read from an inactive sample instance of it (index
  // aligned; entry 0, the extra barrier, is never read). Built once with the scene; made on first use
  // when missing.
  std::vector<eng::Handle<Obstacle>> obstacleSamples;

  // Generation state.
  int lastPieceType = 0;
  int piecesSinceExtraObstacle = 0;
  bool lastPieceWasPlain = true;
  int bridgePiecesLeft = 0;

  // Run control.
  void Update() override;
  void Stop();  // also takes back a resume countdown under way
  void Resume();
  bool Resuming() const { return resuming_ > 0; }  // a resume countdown is under way
  void Restart();
  void RestartAndRun();
  void FinishGame();
  void OpenStore();
  void CloseStore();
  void ShowLeaderboard();
  void ShowMissions();
  void GenerateTimer() {}
  // Once per launch, before the first scene loads.
  static void OnBeforeSceneLoadRuntimeMethod(eng::KeyValueStore& prefs);

  // Track generation.
  void SpawnTerrain(glm::vec3 position, int type);
  void AddNewRandomTerrain();
  void GenerateInitialTerrain();
  void SpawnObstacles(eng::GameObject* piece);
  void SpawnArcade(eng::GameObject* piece, eng::GameObject* obstacle);
  void SpawnTokens(eng::GameObject* piece, float height, int method);
  void SpawnCoinsMethodOne(eng::GameObject* piece, float height);
  void SpawnCoinsMethodTwo(eng::GameObject* piece, float height);
  void SpawnCoinsMethodThree(eng::GameObject* piece, float height);
  eng::GameObject* GetRnadomCollectible();

 private:
  eng::Routine ResumeRoutine();
  void CancelResume();
  int resuming_ = 0;           // resume countdowns under way
  unsigned resumeSerial_ = 0;  // moves on when they are taken back
  eng::Routine RestartAndRunRoutine();
  void KeepGemsAcrossReload();
  // Track generation helpers (GameManagerTrack.cpp).
  Obstacle* ObstacleRules(size_t index);
  void BuildMissingObstacleSamples();
  void LayRow(eng::GameObject* piece, float height, const int* codes, int count);
  std::vector<int> candidates_;                // scratch of SpawnObstacles
  eng::Handle<eng::GameObject> sampleHolder_;  // hidden, inactive parent of samples made on first use
  size_t samplesCheckedFor_ = 0;               // catalogue size the samples were last completed for
};

}  // namespace game
