#include "game/scenes/ServicesScene.h"

#include "engine/core/World.h"
#include "game/services/ACVManager.h"
#include "game/services/PlayCloudDataManager.h"

namespace game {

void BuildKeptServices(eng::World& world) {
  if (!world.FindObjectOfType<ACVManager>(true)) {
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

}  // namespace game
