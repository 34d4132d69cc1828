/*
 * Builds one JSON object describing a running game, and names the full-screen panel that is up.
 * Snapshot reads the world's clock, preferences and managers, merges in the sections the game's
 * own snapshot functions return, then shortens the floats of the whole tree in one pass. The log
 * goes in last, and draining it changes the world, so two calls in a row give different logs.
 */
#include "app/Snapshot.h"

#include "engine/io/Json.h"
#include "engine/services/KeyValueStore.h"
#include "game/items/LockerSnapshot.h"
#include "game/items/ShopSnapshot.h"
#include "game/items/TimeManager.h"
#include "game/run/GameManager.h"
#include "game/run/RunSnapshot.h"
#include "game/run/TrackSnapshot.h"
#include "game/runner/RunnerSnapshot.h"
#include "game/services/AdsSnapshot.h"
#include "game/services/AnalyticsSnapshot.h"
#include "game/services/ServicesSnapshot.h"
#include "game/ui/PopupManager.h"
#include "game/ui/SettingsSnapshot.h"
#include "game/ui/UIManager.h"

namespace app {

std::string ActivePanel(eng::World& world) {
  eng::GameObject* uiObject = world.Find("UI");
  return ActivePanel(world, uiObject ? uiObject->GetComponent<game::UIManager>() : nullptr);
}

// The first match wins, so the order is the priority: with both the pause and running panels
// active the answer is "pause". Without a UIManager it is "none", even if a store or locker panel
// exists.
const char* ActivePanel(eng::World& world, const game::UIManager* ui) {
  if (!ui) return "none";
  auto up = [](const eng::Handle<eng::GameObject>& p) { return p && p->activeInHierarchy(); };
  if (up(ui->deadPanel)) return "death";
  if (up(ui->pausePanel)) return "pause";
  if (up(ui->runningPanel)) return "running";
  // The store panel grows over the menu; shrunk to nothing it is not up.
  if (eng::GameObject* store = world.Find("StorePanel"); store && store->transform.localScale.x > 0.0f)
    return "store";
  if (world.Find("LockerPanel")) return "locker";
  if (up(ui->itemShopPanel)) return "shop";
  if (up(ui->menuPanel)) return "menu";
  return "none";
}

namespace {
// The game's numbers are floats: print each in its shortest exact form.
void ShortenFloats(nlohmann::ordered_json& j) {
  // Integers, strings and booleans stay as they are. The value narrows to float first, so 0.1f
  // held as the double 0.10000000149011612 prints as 0.1, but a number needing double precision
  // loses digits: 16777217.0 becomes 16777216.
  if (j.is_number_float()) {
    j = eng::JsonFloat(float(j.get<double>()));
  } else if (j.is_structured()) {
    for (auto& child : j) ShortenFloats(child);
  }
}
}  // namespace

nlohmann::ordered_json Snapshot(eng::Engine& engine) {
  eng::World& w = engine.world();
  nlohmann::ordered_json j;
  j["frame"] = w.time.frameCount;
  j["time"] = eng::JsonFloat(w.time.time);
  j["unscaledTime"] = eng::JsonFloat(w.time.unscaledTime);
  j["timeScale"] = eng::JsonFloat(w.time.timeScale);
  j["scene"] = w.scenes.activeSceneName();
  j["panel"] = ActivePanel(w);
  j["speed"] = eng::JsonFloat(game::GameManager::shared(w).speed);
  j["lastSpeed"] = eng::JsonFloat(game::GameManager::shared(w).lastSpeed);
  // Starts as an object so that an empty store prints {} and not null.
  nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
  for (const auto& e : w.prefs().Entries())
    std::visit(
        [&](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>)
            prefs[e.key] = eng::JsonFloat(v);
          else
            prefs[e.key] = v;
        },
        e.value);
  j["prefs"] = prefs;
  j["saving"] = w.prefs().IsSaving();
  j["track"] = game::TrackSnapshot(w);
  const nlohmann::ordered_json runner = game::RunnerSnapshot(w);
  // A missing key gives null here, but value() throws unless RunnerSnapshot returned an object.
  j["runner"] = runner.value("runner", nlohmann::ordered_json());
  j["camera"] = runner.value("camera", nlohmann::ordered_json());
  j["locker"] = game::LockerSnapshot(w);
  j["shop"] = game::ShopSnapshot(w);
  j["services"] = game::ServicesSnapshot(w);
  j["achievements"] = game::AchievementsSnapshot(w);
  j["webTime"] = {{"day", game::TimeManager::shared(w).day},
                  {"lastDayUpdate", game::TimeManager::shared(w).lastDayUpdate},
                  {"attempts", game::TimeManager::shared(w).currenAttempNumber}};
  // "fetching" appears only while an object named TimeManager carries the component; the three
  // fields above come from the shared state.
  if (eng::GameObject* o = w.Find("TimeManager"))
    if (auto* tm = o->GetComponent<game::TimeManager>()) j["webTime"]["fetching"] = tm->fetching();
  nlohmann::ordered_json popups = nlohmann::ordered_json::array();
  for (const auto& p : game::PopupManager::OpenPopups(w))
    popups.push_back(
        {{"title", p.title},
         {"message", p.message},
         {"picture", p.picture ? nlohmann::ordered_json(*p.picture) : nlohmann::ordered_json()}});
  j["popups"] = popups;
  const nlohmann::ordered_json ads = game::AdsSnapshot(w);
  // These add to the object stored under "services" above, so they must follow that assignment,
  // which would otherwise overwrite them. As ads is const, both keys must exist in it.
  j["services"]["ad"] = ads["ad"];
  j["services"]["adContinues"] = ads["adContinues"];
  j["services"]["analytics"] = game::AnalyticsSnapshot(w);
  j["settings"] = game::SettingsSnapshot(w);
  j["hint"] = game::HintSnapshot(w);
  j["results"] = game::ResultsSnapshot(w);
  j["banner"] = game::BannerSnapshot(w);
  ShortenFloats(j);
  j["log"] = w.log.Drain();
  return j;
}

}  // namespace app
