/*
 * Builds a reduced game world in which a test controls everything the runner can meet. SetUp
 * creates the store and engine, then the panels, the run controller and the ground, passes them to
 * the scene's own BuildRunner through one GameSceneRefs, and steps a frame so the components
 * start. A test then calls Begin or BeginAndSettle, steps time with Frames or Seconds, and reads
 * the outcome through the small accessors. The raw pointers refer to objects in the engine's
 * world, so they are of use only after SetUp and while the engine lives.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/run/GameManager.h"
#include "game/runner/Body.h"
#include "game/runner/Car.h"
#include "game/runner/FollowCamera.h"
#include "game/runner/Norrik.h"
#include "game/runner/Plane.h"
#include "game/runner/Tank.h"
#include "game/scenes/GameScene.h"
#include "game/ui/CircularTimer.h"
#include "game/ui/UIManager.h"
#include "tests/support/Steps.h"

// The real runner (the scene builder's) in a small hand-made world: flat ground tagged "ground"
// with its top at 0.45, a run controller with an empty track, and the four panels with one text
// per counter. No track generation, so nothing but the test's own objects ever touches the runner.
class RunnerWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine is given only a raw pointer to the store, so the store has to exist first.
    prefs = eng::MakeMemoryStore();
    engine = std::make_unique<eng::Engine>(7, prefs.get());
    eng::World& w = world();
    w.BeginBuild();
    game::GameSceneRefs refs;
    refs.worldRoot = w.CreateObject("World");
    refs.curvedWorld = w.CreateObject("CurvedWorld");
    // Runs before the run controller is made, because the controller takes the ui pointer that
    // this call sets.
    BuildUi(refs);

    eng::GameObject* gmObject = w.CreateObject("GameManager");
    gm = gmObject->AddComponent<game::GameManager>();
    landContainer = w.CreateObject("LandContainer", &refs.worldRoot->transform);
    gm->landContainer = landContainer;
    gm->uIManager = ui;
    refs.gameManager = gm;
    refs.landContainer = landContainer;

    eng::GameObject* ground = w.CreateObject("Ground", &refs.worldRoot->transform);
    ground->tag = "ground";
    // The box is 1 high and its middle is at -0.05, so its top is at -0.05 + 0.5 = 0.45. It
    // reaches 6 to either side and 200 ahead and behind, which bounds how far a test can run.
    ground->transform.localPosition = {0.0f, -0.05f, 0.0f};
    ground->AddComponent<eng::BoxCollider>()->size = {12.0f, 1.0f, 400.0f};

    // Sets norrik and followCamera in refs, so the two fields below can be copied only after it
    // returns. Whatever it needs from refs must be filled in above.
    game::BuildRunner(w, refs);
    norrik = refs.norrik;
    camera = refs.followCamera;
    w.EndBuild();
    engine->Step(1.0f / 60.0f);  // Start
  }

  // Fills in the interface part of refs and this fixture's pointers to the same widgets, so a test
  // can read a counter or the bar without searching for it by name.
  void BuildUi(game::GameSceneRefs& refs) {
    eng::World& w = world();
    eng::GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    refs.swipeArea = w.CreateObject("SwipeArea", &canvas->transform);
    refs.swipeArea->AddComponent<eng::RectTransform>()->stretch = true;
    ui = w.CreateObject("UI")->AddComponent<game::UIManager>();
    auto panel = [&](const char* name) {
      eng::GameObject* p = w.CreateObject(name, &canvas->transform);
      p->AddComponent<eng::RectTransform>()->stretch = true;
      return p;
    };
    ui->menuPanel = panel("MenuPanel");
    ui->pausePanel = panel("PausePanel");
    ui->runningPanel = panel("RunningPanel");
    ui->deadPanel = panel("DeadPanel");
    ui->layers = {w.CreateObject("Layer0", &ui->deadPanel->transform),
                  w.CreateObject("Layer1", &ui->deadPanel->transform)};
    auto text = [&](const char* name) {
      auto* t = w.CreateObject(name, &ui->menuPanel->transform)->AddComponent<eng::Text>();
      return t;
    };
    coins = text("Coins");
    followers = text("Followers");
    hearts = text("Hearts");
    metric = text("Metric");
    ui->coinsUI = {coins};
    ui->followersUI = {followers};
    ui->heartUI = {hearts};
    ui->metricUI = {metric};
    eng::GameObject* bar = w.CreateObject("PowerBar", &ui->runningPanel->transform);
    // The full width of the bar is 300. Tests read the remaining power from this width, so their
    // limits depend on it.
    bar->AddComponent<eng::RectTransform>()->size = {300.0f, 40.0f};
    powerBar = bar->AddComponent<eng::Image>();
    ui->powerLevel = powerBar;
    eng::GameObject* pause = w.CreateObject("PauseButton", &ui->runningPanel->transform);
    pause->AddComponent<eng::RectTransform>();
    ui->pauseButton = pause->AddComponent<eng::Button>();
    eng::GameObject* dialObject = w.CreateObject("DeathDial", &ui->deadPanel->transform);
    deathDial = dialObject->AddComponent<game::CircularTimer>();
    refs.deathDial = deathDial;
    eng::GameObject* heart = w.CreateObject("HeartButton", &ui->deadPanel->transform);
    refs.heartButton = heart->AddComponent<eng::Button>();
    refs.heartButtonCaption = w.CreateObject("Caption", &heart->transform)->AddComponent<eng::Text>();
    heartCaption = refs.heartButtonCaption;
    // The menu panel is the only one left showing, which is the state before a run; Begin moves on
    // to the running panel.
    ui->pausePanel->SetActive(false);
    ui->runningPanel->SetActive(false);
    ui->deadPanel->SetActive(false);
    refs.ui = ui;
  }

  eng::World& world() { return engine->world(); }
  void Frames(int n) { StepFrames(*engine, n); }
  void Seconds(float s) { StepSeconds(*engine, s); }

  // The run as the start button begins it, on the running panel, without laying any track.
  void Begin() {
    // BeginRun is called with the manager taken away, so it cannot reach the track through it, and
    // the pointer is put back before any frame is stepped. This relies on BeginRun accepting a
    // null manager.
    ui->SetRunningPanel();
    norrik->gameManager = nullptr;
    norrik->BeginRun();
    norrik->gameManager = gm;
  }
  // Begun and settled: in the middle column, on the ground, the opening jump over.
  void BeginAndSettle() {
    Begin();
    Seconds(1.5f);
  }

  // An unknown kind falls through to the body, so a misspelt name gives the body and not null.
  game::Shape* Form(const std::string& kind) const {
    if (kind == "car") return norrik->car.get();
    if (kind == "plane") return norrik->plane.get();
    if (kind == "tank") return norrik->tank.get();
    return norrik->body.get();
  }
  eng::Animator* BodyAnimator() const { return norrik->body->animator.get(); }
  float X() const { return norrik->transform().localPosition.x; }
  float Y() const { return norrik->transform().localPosition.y; }
  eng::BoxCollider* RunnerBox() const { return norrik->GetComponent<eng::BoxCollider>(); }

  // Declared before the engine because members are destroyed in reverse order: the engine goes
  // first, while the store it points to still exists.
  std::unique_ptr<eng::KeyValueStore> prefs;
  std::unique_ptr<eng::Engine> engine;
  game::UIManager* ui = nullptr;
  game::GameManager* gm = nullptr;
  eng::GameObject* landContainer = nullptr;
  game::Norrik* norrik = nullptr;
  game::FollowCamera* camera = nullptr;
  game::CircularTimer* deathDial = nullptr;
  eng::Text *coins = nullptr, *followers = nullptr, *hearts = nullptr, *metric = nullptr;
  eng::Text* heartCaption = nullptr;
  eng::Image* powerBar = nullptr;
};
