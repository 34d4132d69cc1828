#include "game/scenes/ServicesScene.h"

#include "engine/core/World.h"
#include "engine/services/GameServices.h"
#include "game/items/Locker.h"
#include "game/scenes/GameScene.h"
#include "game/services/ACVManager.h"
#include "game/services/PlayCloudDataManager.h"

namespace game {

void BuildKeptServices(eng::World& world) {
  // The achievements object stands for the platform's achievements: a device without game services
  // has none, and nothing is reported or marked there.
  if (world.GetService<eng::GameServices>() && !world.FindObjectOfType<ACVManager>(true)) {
    eng::GameObject* acv = world.CreateObject("ACVManager");
    acv->AddComponent<ACVManager>();
    world.DontDestroyOnLoad(acv);
  }
  if (!world.FindObjectOfType<PlayCloudDataManager>(true)) {
    eng::GameObject* cloud = world.CreateObject("PlayGameCloudData");
    cloud->AddComponent<PlayCloudDataManager>();
    world.DontDestroyOnLoad(cloud);
  }
}

void WireCloudSave(eng::World& world, GameSceneRefs& refs) {
  Locker* locker = refs.locker;
  if (!locker) return;
  // Through Instance every time: the transport is kept across loads, the locker is not.
  eng::World* w = &world;
  locker->playCloudDataManager.isSignedIn = [w] {
    return PlayCloudDataManager::Instance(*w)->isAuthenticated();
  };
  locker->playCloudDataManager.saveToCloud = [w](const std::string& text) {
    PlayCloudDataManager::Instance(*w)->SaveToCloud(text);
  };
  locker->playCloudDataManager.loadFromCloud = [w](std::function<void(std::optional<std::string>)> loaded) {
    PlayCloudDataManager::Instance(*w)->LoadFromCloud([w, loaded](const std::optional<std::string>& text) {
      // A saved game that holds no record at all is replaced by the local progress: say so.
      if (text && !text->empty() && text->find(':') == std::string::npos)
        w->log.Info("Cloud save holds no progress record; the local progress replaces it");
      loaded(text);
    });
  };
}

}  // namespace game
