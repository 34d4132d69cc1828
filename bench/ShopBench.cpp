// The item shop on the real game scene: rebuilding the default selection (twenty deals: the draw, reading
// each candidate's record, twenty buttons from the template) as a purchase does, and one frame of the
// shop with the preview up (the list refreshes and the preview follows its centre every frame).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/services/MemoryStore.h"
#include "engine/ui/Widgets.h"
#include "game/items/ItemShop.h"
#include "game/run/GameManager.h"
#include "game/scenes/Scenes.h"

namespace {

struct ShopScene {
  std::unique_ptr<eng::KeyValueStore> prefs = eng::MakeMemoryStore();
  std::unique_ptr<eng::Engine> engine;
  game::ItemShop* shop = nullptr;

  ShopScene() {
    engine = std::make_unique<eng::Engine>(1, prefs.get());
    eng::World& w = engine->world();
    game::RegisterScenes(w);
    game::GameManager::OnBeforeSceneLoadRuntimeMethod(*prefs);
    prefs->SetInt("acceptTerms", 1);
    w.scenes.LoadScene("Game");
    engine->Step(0.0f);
    for (int i = 0; i < 3; ++i) engine->Step(1.0f / 60.0f);
    if (eng::GameObject* o = w.Find("ShopButton")) o->GetComponent<eng::Button>()->Click();
    for (int i = 0; i < 20; ++i) engine->Step(1.0f / 60.0f);  // the fetch fails: no service configured
    eng::GameObject* s = w.Find("ItemShop");
    shop = s ? s->GetComponent<game::ItemShop>() : nullptr;
  }
};

void BM_ShopPopulateDefaultSelection(benchmark::State& state) {
  ShopScene scene;
  if (!scene.shop || scene.shop->textAsset.empty()) {
    state.SkipWithError("no shop");
    return;
  }
  for (auto _ : state) {
    scene.shop->PopulateButtons();
    scene.engine->Step(1.0f / 60.0f);  // the replaced buttons go at the end of the frame
  }
  state.counters["deals"] = double(scene.shop->textAsset.size());
}
BENCHMARK(BM_ShopPopulateDefaultSelection)->Unit(benchmark::kMicrosecond);

void BM_ShopPreviewFrame(benchmark::State& state) {
  ShopScene scene;
  eng::World& w = scene.engine->world();
  eng::GameObject* deal =
      scene.shop ? scene.shop->forSaleButtons->transform.GetChild(0)->gameObject() : nullptr;
  if (!deal) {
    state.SkipWithError("no deals");
    return;
  }
  deal->GetComponent<eng::Button>()->Click();
  for (int i = 0; i < 30; ++i) scene.engine->Step(1.0f / 60.0f);
  for (auto _ : state) scene.engine->Step(1.0f / 60.0f);
  state.counters["objects"] = double(w.objectCount());
}
BENCHMARK(BM_ShopPreviewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
