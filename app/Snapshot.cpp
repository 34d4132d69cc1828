#include "app/Snapshot.h"

#include "engine/io/KeyValueStore.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"

namespace app {

std::string ActivePanel(eng::World& world) {
  eng::GameObject* uiObject = world.Find("UI");
  game::UIManager* ui = uiObject ? uiObject->GetComponent<game::UIManager>() : nullptr;
  if (!ui) return "none";
  auto up = [](const eng::Handle<eng::GameObject>& p) { return p && p->activeInHierarchy(); };
  if (up(ui->deadPanel)) return "death";
  if (up(ui->pausePanel)) return "pause";
  if (up(ui->runningPanel)) return "running";
  if (up(ui->menuPanel)) return "menu";
  return "none";
}

nlohmann::ordered_json Snapshot(eng::Engine& engine) {
  eng::World& w = engine.world();
  nlohmann::ordered_json j;
  j["frame"] = w.time.frameCount;
  j["time"] = w.time.time;
  j["unscaledTime"] = w.time.unscaledTime;
  j["timeScale"] = w.time.timeScale;
  j["scene"] = w.scenes.activeSceneName();
  j["panel"] = ActivePanel(w);
  j["speed"] = game::GameManager::speed;
  j["lastSpeed"] = game::GameManager::lastSpeed;
  nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
  for (const auto& e : w.prefs().Entries())
    std::visit([&](const auto& v) { prefs[e.key] = v; }, e.value);
  j["prefs"] = prefs;
  j["log"] = w.log.Drain();
  return j;
}

}  // namespace app
