#include "game/scenes/LoadingScene.h"

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/run/CoinReferences.h"
#include "game/run/PoolingManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneSound.h"
#include "game/scenes/SceneUi.h"
#include "game/scenes/ServicesScene.h"
#include "game/scenes/UiPalette.h"
#include "game/services/MixpanelManager.h"
#include "game/ui/Access.h"
#include "game/ui/LoadingManager.h"

namespace game {

namespace {
using namespace sceneui;

// ---- Scene values ----
// The loading canvas is laid out on a larger reference (same 9:16 shape) so the bar's travel, 523 to 2100
// canvas units, spans its track.
const glm::vec2 kReference{2400.0f, 4267.0f};
const glm::vec4 kSky{0.36f, 0.62f, 0.92f, 1.0f};
const glm::vec4 kGround{0.40f, 0.72f, 0.36f, 1.0f};
const glm::vec4 kTrack{0.05f, 0.07f, 0.16f, 0.55f};
constexpr float kTrackWidth = LoadingManager::BarEndX - LoadingManager::BarStartX;  // 1577
constexpr float kTrackHeight = 110.0f;
constexpr float kApproximateLoadTime = 4.0f;  // seconds
}  // namespace

void BuildLoadingScene(eng::World& world) {
  eng::World& w = world;
  Access::ApplyTextScale(w);  // the player's larger text, from the first frame

  // ---- Kept for the game scene ----
  eng::GameObject* music = BuildBackgroundMusic(w);
  auto* mixpanel = w.CreateObject("MixpanelManager")->AddComponent<MixpanelManager>();
  BuildKeptServices(w);
  // The launch's gems, made here once and found again by every game scene.
  eng::GameObject* keeperObject = w.CreateObject("CoinReferences");
  keeperObject->tag = "coinReferences";
  auto* keeper = keeperObject->AddComponent<CoinReferences>();
  auto* pool = w.CreateObject("PoolingManager")->AddComponent<PoolingManager>();
  pool->gemTemplate = GemPrefab();
  pool->coinReferences = keeper;

  // ---- The screen ----
  eng::GameObject* canvas = w.CreateObject("LoadingCanvas");
  canvas->AddComponent<eng::Canvas>()->referenceResolution = kReference;
  Paint(Stretched(w, "Sky", canvas), kSky);
  Paint(Node(w, "Hill", canvas, {0.5f, 0.0f}, {0.0f, 0.0f}, {3600.0f, 2400.0f}), kGround, 1200.0f);
  TextAt(w, "TitleShadow", canvas, {0.5f, 0.5f}, {9.0f, 1013.0f}, {2300.0f, 500.0f}, "NORRIK", 400.0f,
         kShadow);
  TextAt(w, "Title", canvas, {0.5f, 0.5f}, {0.0f, 1030.0f}, {2300.0f, 500.0f}, "NORRIK", 400.0f, kSunny);
  TextAt(w, "Subtitle", canvas, {0.5f, 0.5f}, {0.0f, 720.0f}, {2300.0f, 160.0f},
         "Run, vlog, gather followers!", 110.0f, kWhite);

  // The bar: a clipped track; the moving part hangs from a point 523 units left of the track's left edge,
  // so its right edge enters the track as its x passes 523 and fills it at 2100.
  eng::GameObject* track =
      Node(w, "ProgressTrack", canvas, {0.5f, 0.5f}, {0.0f, -1500.0f}, {kTrackWidth, kTrackHeight});
  Paint(track, kTrack, kTrackHeight * 0.5f);
  track->AddComponent<eng::ScrollRect>()->vertical = false;  // clips the bar; it has no content to scroll
  eng::GameObject* origin = Node(w, "BarOrigin", track, {0.0f, 0.5f}, {-LoadingManager::BarStartX, 0.0f},
                                 {0.0f, kTrackHeight}, {0.0f, 0.5f});
  eng::GameObject* bar = Node(w, "Bar", origin, {0.0f, 0.5f}, {LoadingManager::BarStartX, 0.0f},
                              {kTrackWidth, kTrackHeight}, {1.0f, 0.5f});
  Paint(bar, kTurquoise, kTrackHeight * 0.5f);
  TextAt(w, "Caption", canvas, {0.5f, 0.5f}, {0.0f, -1300.0f}, {2000.0f, 140.0f}, "Loading...", 100.0f,
         kWhite);

  // ---- The manager ----
  auto* loading = w.CreateObject("LoadingManager")->AddComponent<LoadingManager>();
  loading->audioSource = music->GetComponent<eng::AudioSource>();
  loading->mixpanelManager = mixpanel;
  loading->bar = bar;
  loading->aproximateLoadTime = kApproximateLoadTime;
}

}  // namespace game
