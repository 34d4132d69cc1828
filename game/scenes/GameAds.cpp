/*
 * Sets up rewarded advertisements in the game scene: a manager object, the button that asks it for
 * an advertisement, and a full-screen player that starts hidden. The manager and the runner are
 * linked in both directions, and the manager is published in the scene references. The button's
 * press goes to the manager and the close button's to the overlay component, each through a
 * handle.
 */
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "game/runner/Norrik.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneUi.h"
#include "game/scenes/UiPalette.h"
#include "game/services/AdManager.h"
#include "game/services/AdOverlay.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {
using namespace sceneui;

// ---- Scene values ----
const glm::vec4 kAdBackdrop{0.06f, 0.03f, 0.12f, 1.0f};
const glm::vec4 kAdStage{0.61f, 0.19f, 1.00f, 1.0f};  // the request's background colour, 9B30FF
const glm::vec4 kAdBand{0.0f, 0.0f, 0.0f, 0.45f};
constexpr int kOverlayOrder = 50;  // over every other canvas
}  // namespace

// Reads the runner, the interface manager and the watch button from refs, so those must be filled
// in before this call; adManager is the one reference it sets.
void BuildAds(eng::World& world, GameSceneRefs& refs) {
  eng::World& w = world;

  // ---- The manager ----
  auto* ads = w.CreateObject("AdManager")->AddComponent<AdManager>();
  ads->norrik = refs.norrik;
  ads->uiManager = refs.ui;
  refs.adManager = ads;
  // Without a runner the back link is skipped, but the manager and the player are still built.
  if (refs.norrik) refs.norrik->adManager = ads;

  // ---- The watch-ad button: a play mark as its child 1, dimmed while no advertisement is ready ----
  if (eng::Button* watch = refs.watchAdButton) {
    ads->watchAd = watch->gameObject();
    eng::GameObject* icon =
        Node(w, "AdIcon", watch->gameObject(), {0.0f, 0.5f}, {60.0f, 0.0f}, {70.0f, 70.0f});
    // A corner radius of 35 on a 70-unit square makes the icon a disc.
    Paint(icon, kWhite, 35.0f);
    TextAt(w, "Play", icon, {0.5f, 0.5f}, {4.0f, 0.0f}, {70.0f, 70.0f}, ">", 56.0f, kInk);
    const eng::Handle<AdManager> handle(ads);
    watch->AddListener([handle] {
      if (AdManager* m = handle.get()) m->WatchAd();
    });
    ads->SetInteractable(false);  // until the first advertisement loads
  }

  // ---- The network's full-screen player ----
  eng::GameObject* canvas = w.CreateObject("AdCanvas");
  canvas->AddComponent<eng::Canvas>()->sortOrder = kOverlayOrder;
  // The component sits on the canvas and not on the panel, so hiding the panel leaves it active
  // and able to show the panel again.
  auto* overlay = canvas->AddComponent<AdOverlay>();
  eng::GameObject* panel = Stretched(w, "AdOverlay", canvas);
  Paint(panel, kAdBackdrop, 0.0f, true);  // takes every press while the advertisement plays
  eng::GameObject* stage = Node(w, "Stage", panel, {0.5f, 0.5f}, {0.0f, 80.0f}, {1000.0f, 1100.0f});
  Paint(stage, kAdStage, 60.0f);
  TextAt(w, "Sponsor", stage, {0.5f, 1.0f}, {0.0f, -90.0f}, {900.0f, 80.0f}, "ADVERTISEMENT", 52.0f, kWhite);
  TextAt(w, "Headline", stage, {0.5f, 0.5f}, {0.0f, 120.0f}, {900.0f, 300.0f}, "Keep running!", 120.0f,
         kSunny);
  TextAt(w, "Body", stage, {0.5f, 0.5f}, {0.0f, -80.0f}, {860.0f, 200.0f},
         "Watch to the end and Norrik runs on from where he fell.", 52.0f, kWhite, false);
  eng::GameObject* band = Node(w, "Band", stage, {0.5f, 0.0f}, {0.0f, 110.0f}, {860.0f, 130.0f});
  Paint(band, kAdBand, 40.0f);
  overlay->countdown = Label(Stretched(w, "Countdown", band), "", 64.0f, kWhite);
  eng::Text* closeCaption = nullptr;
  // 44 CSS pixels high on a 390-pixel-wide phone, as every button.
  eng::Button* close = MakeButton(w, "AdCloseButton", panel, {1.0f, 1.0f}, {-170.0f, -120.0f},
                                  {260.0f, 130.0f}, kWhite, "SKIP", 56.0f, kInk, &closeCaption);
  overlay->closeCaption = closeCaption;
  overlay->panel = panel;
  const eng::Handle<AdOverlay> overlayHandle(overlay);
  close->AddListener([overlayHandle] {
    if (AdOverlay* o = overlayHandle.get()) o->Close();
  });
  panel->SetActive(false);
}

}  // namespace game
