#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Widgets.h"

namespace eng {
class World;
class Camera;
}  // namespace eng

namespace game {

class UIManager;
class CircularTimer;
class GameManager;
class PoolingManager;
class Norrik;
class FollowCamera;
class HeartManager;
class Swipes;
class AudioManager;
class SettingsManager;
class AdManager;
class TimeManager;
class Locker;
class ItemShop;
class PopupManager;

// What the parts of the "Game" scene builder hand each other. Each Build* step fills its own fields;
// WireGameScene connects the parts once all exist.
struct GameSceneRefs {
  // World basics (GameScene.cpp).
  eng::GameObject* worldRoot = nullptr;              // parent of track and runner
  eng::GameObject* mainLight = nullptr;              // the world's directional light
  eng::GameObject* generalCameraAndLight = nullptr;  // menu rig
  eng::GameObject* curvedWorld = nullptr;

  // Panels and HUD (GamePanels.cpp).
  eng::GameObject* canvas = nullptr;
  UIManager* ui = nullptr;
  eng::Button* startButton = nullptr;      // "PlayButton"
  eng::Button* pauseButton = nullptr;      // "PauseButton"
  eng::Button* resumeButton = nullptr;     // "ResumeButton"
  std::vector<eng::Button*> menuButtons;   // "MenuButton"s: back to the menu (pause and death panels)
  eng::Button* playAgainButton = nullptr;  // "PlayAgainButton"
  eng::Button* heartButton = nullptr;      // "HeartButton"
  eng::Text* heartButtonCaption = nullptr;
  eng::Button* watchAdButton = nullptr;     // "WatchAdButton"
  eng::Button* milestonesButton = nullptr;  // "ResultsMilestonesButton": shown when a run passed a milestone
  struct {
    eng::Text *distance = nullptr, *gems = nullptr, *coins = nullptr, *hearts = nullptr;  // this run's
    eng::GameObject* newBest = nullptr;
  } results;  // the results screen's parts that tell this run
  eng::Button* shopButton = nullptr;
  eng::Button* lockerButton = nullptr;
  eng::Button* settingsButton = nullptr;
  eng::Button* leaderboardButton = nullptr;  // "LeaderboardButton"
  eng::Button* missionsButton = nullptr;     // "MissionsButton"
  eng::GameObject* swipeArea = nullptr;      // full-screen drag receiver under the HUD
  CircularTimer* resumeDial = nullptr;
  CircularTimer* deathDial = nullptr;
  eng::GameObject* storePanel = nullptr;

  // Track (GameTrack.cpp).
  GameManager* gameManager = nullptr;
  PoolingManager* poolingManager = nullptr;
  eng::GameObject* landContainer = nullptr;

  // Runner (GameRunner.cpp).
  Norrik* norrik = nullptr;
  FollowCamera* followCamera = nullptr;
  eng::Camera* gameCamera = nullptr;
  eng::GameObject* globe = nullptr;

  // Settings and sound effects (GameSettings.cpp).
  AudioManager* audioManager = nullptr;
  SettingsManager* settings = nullptr;

  // Rewarded advertisements (GameAds.cpp).
  AdManager* adManager = nullptr;

  // Web time (GameTime.cpp).
  TimeManager* timeManager = nullptr;  // "TimeManager"

  // Locker (GameLocker.cpp).
  Locker* locker = nullptr;
  eng::GameObject* lockerPanel = nullptr;

  // The item shop (GameShop.cpp): its panel lives in `ui->itemShopPanel`, its stage under the rig.
  ItemShop* itemShop = nullptr;            // "ItemShop"
  eng::GameObject* shopStage = nullptr;    // models, camera and light of the preview
  eng::GameObject* shopLoading = nullptr;  // the waiting indicator while the day is fetched

  // Popups (GamePopups.cpp).
  PopupManager* popupManager = nullptr;  // "PopupManager"
};

// The gem template, shared by the track and the loading scene that makes the kept gems.
eng::PrefabPtr GemPrefab();

// The "Game" scene: menu, track, runner and every panel.
void BuildGameScene(eng::World& world);

void BuildWorldBasics(eng::World& world, GameSceneRefs& refs);
void BuildPanels(eng::World& world, GameSceneRefs& refs);
void BuildTrack(eng::World& world, GameSceneRefs& refs);
void BuildRunner(eng::World& world, GameSceneRefs& refs);
void BuildTimeManager(eng::World& world, GameSceneRefs& refs);
void BuildPopups(eng::World& world, GameSceneRefs& refs);
void BuildStore(eng::World& world, GameSceneRefs& refs);
void BuildLocker(eng::World& world, GameSceneRefs& refs);
void BuildShop(eng::World& world, GameSceneRefs& refs);  // after the time manager, the locker and the popups
void WireGameScene(eng::World& world, GameSceneRefs& refs);
void BuildSettings(eng::World& world,
                   GameSceneRefs& refs);  // after WireGameScene: it gathers the effect sources
void BuildAds(eng::World& world, GameSceneRefs& refs);
// The move hints over the track and SETTINGS' SHOW HINTS AGAIN; after BuildSettings.
void BuildHints(eng::World& world, GameSceneRefs& refs);
// What a run earned on the results screen and the milestone banner; after BuildSettings.
void BuildRunResults(eng::World& world, GameSceneRefs& refs);
// The settings' account page in `card` (the game server's name and link code) and its keypad over `settingsPopup`.
eng::ScrollRect* BuildAccountPage(eng::World& world, eng::GameObject* card, eng::GameObject* settingsPopup);
// The settings' ACCESS page in `card`: tap controls, reduced motion, larger text and the keys of the moves.
eng::ScrollRect* BuildAccessPage(eng::World& world, eng::GameObject* card, SettingsManager* settings);

}  // namespace game
