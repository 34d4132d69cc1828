#include "game/scenes/GameScene.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/run/GameManager.h"
#include "game/runner/Norrik.h"
#include "game/ui/CircularTimer.h"
#include "game/ui/UIManager.h"

namespace game {

void BuildGameScene(eng::World& world) {
  GameSceneRefs refs;
  BuildWorldBasics(world, refs);
  BuildPanels(world, refs);
  BuildTrack(world, refs);
  BuildRunner(world, refs);
  WireGameScene(world, refs);
}

void BuildWorldBasics(eng::World& world, GameSceneRefs& refs) {
  refs.worldRoot = world.CreateObject("World");
  refs.mainLight = world.CreateObject("Directional Light");
  auto* light = refs.mainLight->AddComponent<eng::Light>();
  light->intensity = 1.0f;
  refs.mainLight->transform.SetLocalEulerAngles({50.0f, -30.0f, 0.0f});
  refs.generalCameraAndLight = world.CreateObject("GeneralCameraAndLight");
  refs.curvedWorld = world.CreateObject("CurvedWorld");
}

void WireGameScene(eng::World& world, GameSceneRefs& refs) {
  (void)world;
  GameManager* gm = refs.gameManager;
  if (gm) {
    gm->uIManager = refs.ui;
    gm->norrik = refs.norrik;
    gm->circularTimer = refs.resumeDial;
    gm->storePanel = refs.storePanel;
    if (refs.ui) {
      gm->pausePanel = refs.ui->pausePanel;
      gm->endPanel = refs.ui->deadPanel;
      gm->pauseButton = refs.ui->pauseButton;
    }
    if (refs.pauseButton) refs.pauseButton->AddListener([gm] { gm->Stop(); });
    if (refs.resumeButton) refs.resumeButton->AddListener([gm] { gm->Resume(); });
    for (eng::Button* b : refs.menuButtons) b->AddListener([gm] { gm->Restart(); });
    if (refs.playAgainButton) refs.playAgainButton->AddListener([gm] { gm->RestartAndRun(); });
    if (refs.leaderboardButton) refs.leaderboardButton->AddListener([gm] { gm->ShowLeaderboard(); });
    if (refs.missionsButton) refs.missionsButton->AddListener([gm] { gm->ShowMissions(); });
  }
  if (refs.ui) refs.ui->mainDirectionalLight = refs.mainLight;
  if (refs.ui) refs.ui->generalCameraAndLight = refs.generalCameraAndLight;
}

}  // namespace game
