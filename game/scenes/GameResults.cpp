// What a run earned: the results screen's parts that tell this run, NEW BEST's sound, the way to the
// milestones, and the banner of a milestone passed during the run.
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "game/run/GameManager.h"
#include "game/run/RunResults.h"
#include "game/runner/Norrik.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneSound.h"
#include "game/scenes/SceneUi.h"
#include "game/scenes/UiPalette.h"
#include "game/ui/SettingsManager.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {
using namespace sceneui;

// The banner sits at the top edge under the counters, over the sky beside the track.
const glm::vec4 kBannerChip{0.05f, 0.07f, 0.16f, 0.85f};
constexpr glm::vec2 kBannerPlace{36.0f, -400.0f};  // its top-left corner from the screen's top-left
constexpr glm::vec2 kBannerSize{600.0f, 130.0f};
constexpr float kBannerTitleFont = 40.0f, kBannerTextFont = 52.0f;
constexpr float kNewBestVolume = 1.0f;

}  // namespace

void BuildRunResults(eng::World& world, GameSceneRefs& refs) {
  eng::World& w = world;
  if (!refs.ui || refs.ui->layers.size() < 2 || !refs.ui->runningPanel) return;
  auto* results = w.CreateObject("RunResults")->AddComponent<RunResults>();
  results->norrik = refs.norrik;
  results->settings = refs.settings;
  results->resultsLayer = refs.ui->layers[1];
  results->distance = refs.results.distance;
  results->gems = refs.results.gems;
  results->coins = refs.results.coins;
  results->hearts = refs.results.hearts;
  results->newBest = refs.results.newBest;
  results->newBestSound = AddSound(results->gameObject(), "best.ogg", false, kNewBestVolume);
  if (refs.settings) refs.settings->src.push_back(results->newBestSound);  // follows the sound-effects switch

  if (refs.milestonesButton) {
    results->milestoneButton = refs.milestonesButton->gameObject();
    const eng::Handle<GameManager> gm(refs.gameManager);
    refs.milestonesButton->AddListener([gm] {
      if (GameManager* m = gm.get()) m->ShowMissions();
    });
  }

  eng::GameObject* banner = Node(w, "MilestoneBanner", refs.ui->runningPanel.get(), {0.0f, 1.0f},
                                 kBannerPlace, kBannerSize, {0.0f, 1.0f});
  Paint(banner, kBannerChip, 40.0f);
  results->bannerTitle = TextAt(w, "Title", banner, {0.5f, 1.0f}, {0.0f, -36.0f},
                                {kBannerSize.x - 40.0f, 50.0f}, "", kBannerTitleFont, kSunny);
  results->bannerText = TextAt(w, "Text", banner, {0.5f, 0.0f}, {0.0f, 40.0f}, {kBannerSize.x - 40.0f, 64.0f},
                               "", kBannerTextFont, kWhite);
  results->bannerTitle->shrinkToFit = results->bannerText->shrinkToFit = true;
  banner->SetActive(false);
  results->banner = banner;
}

}  // namespace game
