#include "game/services/ServicesSnapshot.h"

#include "engine/core/World.h"
#include "engine/io/GameServices.h"
#include "game/services/ACVManager.h"
#include "game/services/PlayCloudDataManager.h"

namespace game {

nlohmann::ordered_json ServicesSnapshot(eng::World& world) {
  nlohmann::ordered_json j;
  eng::GameServices* services = world.GetService<eng::GameServices>();
  const eng::GameServicesState state = services ? services->State() : eng::GameServicesState{};
  j["available"] = services != nullptr;
  j["signedIn"] = state.signedIn;
  j["restoredFromStart"] = ACVManager::shared(world).restoredFromStart;
  const std::optional<std::string> saved =
      services ? services->PeekSavedGame(PlayCloudDataManager::SavedGameName) : std::nullopt;
  j["savedGame"] = saved ? nlohmann::ordered_json(*saved) : nlohmann::ordered_json();
  PlayCloudDataManager* cloud = world.Owned<PlayCloudDataManager::Shared>().instance.get();
  if (!cloud) cloud = world.FindObjectOfType<PlayCloudDataManager>(true);
  j["cloudBusy"] = cloud && cloud->isProcessing();
  j["loadedData"] = cloud && cloud->loadedData() ? nlohmann::ordered_json(*cloud->loadedData()) : nlohmann::ordered_json();
  j["achievementsReported"] = state.unlockedAchievements;
  j["lastLeaderboardScore"] =
      state.lastReportedScore ? nlohmann::ordered_json(*state.lastReportedScore) : nlohmann::ordered_json();
  j["overlayShown"] = state.overlayShown;
  return j;
}

}  // namespace game
