/*
 * Assembles the playable scene by running the build steps in a fixed order over one GameSceneRefs,
 * where each step leaves pointers that later steps pick up. BuildWorldBasics makes the light, the
 * menu rig and the curved world, and adds music and analytics if the world has none yet.
 * WireGameScene then gives the game manager its panels, dial and runner and turns button presses
 * into calls on it.
 */
#include "game/scenes/GameScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/effects/ClickSound.h"
#include "game/effects/CurvedWorld.h"
#include "game/run/FocusPause.h"
#include "game/run/GameManager.h"
#include "game/runner/DeathSound.h"
#include "game/runner/Norrik.h"
#include "game/scenes/SceneSound.h"
#include "game/scenes/ServicesScene.h"
#include "game/services/MixpanelManager.h"
#include "game/ui/AudioManager.h"
#include "game/ui/CircularTimer.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {
// Scene values of the world basics.
constexpr float kClickVolume = 0.7f;

}  // namespace

// The order carries data. BuildShop run before the popups, time manager or locker would find null
// pointers and skip or lose those links.
void BuildGameScene(eng::World& world) {
  GameSceneRefs refs;
  BuildKeptServices(world);  // already there when the loading scene came first
  BuildWorldBasics(world, refs);
  BuildPanels(world, refs);
  BuildTrack(world, refs);
  BuildRunner(world, refs);
  BuildStore(world, refs);
  BuildTimeManager(world, refs);
  BuildLocker(world, refs);
  BuildPopups(world, refs);
  BuildShop(world, refs);
  WireCloudSave(world, refs);
  WireGameScene(world, refs);
  BuildSettings(world, refs);
  BuildAds(world, refs);
  BuildHints(world, refs);
  BuildRunResults(world, refs);
}

void BuildWorldBasics(eng::World& world, GameSceneRefs& refs) {
  refs.worldRoot = world.CreateObject("World");
  refs.mainLight = world.CreateObject("Directional Light");
  auto* light = refs.mainLight->AddComponent<eng::Light>();
  light->intensity = 1.0f;
  refs.mainLight->transform.SetLocalEulerAngles({50.0f, -30.0f, 0.0f});
  // BuildStage hangs the shop's stage under this rig, so the stage shows only while the rig is
  // active.
  refs.generalCameraAndLight = world.CreateObject("GeneralCameraAndLight");
  refs.curvedWorld = world.CreateObject("CurvedWorld");
  refs.curvedWorld->AddComponent<CurvedWorld>();
  // The music comes kept from the loading scene; a game scene built on its own makes its own.
  if (!world.Find(kBackgroundMusic)) BuildBackgroundMusic(world);
  // Likewise the analytics entry point.
  if (!world.FindObjectOfType<MixpanelManager>())
    world.CreateObject("MixpanelManager")->AddComponent<MixpanelManager>();
}

void WireGameScene(eng::World& world, GameSceneRefs& refs) {
  (void)world;
  // Copied to a local so the listeners capture the pointer itself; `refs` is a local of
  // BuildGameScene and is gone by the first press.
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
    auto* away = gm->gameObject()->AddComponent<FocusPause>();
    away->gameManager = gm;
    away->norrik = refs.norrik;
    away->pauseButton = refs.pauseButton;
    away->continueDial = refs.deathDial;
  }
  if (refs.canvas)
    refs.canvas->AddComponent<ClickSound>()->source = AddSound(refs.canvas, "click.ogg", false, kClickVolume);
  if (refs.norrik) {
    // Its audioManager stays unset here, because BuildSettings creates that manager later and
    // fills it in.
    auto* death = refs.norrik->gameObject()->AddComponent<DeathSound>();
    death->norrik = refs.norrik;
  }
  if (refs.ui) refs.ui->mainDirectionalLight = refs.mainLight;
  // The shop button's listener, added earlier in BuildShop, reads this field when pressed, so
  // setting it now is early enough.
  if (refs.ui) refs.ui->generalCameraAndLight = refs.generalCameraAndLight;
}

}  // namespace game
