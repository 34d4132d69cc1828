/*
 * Builds JSON views of the game services for a driver by reading live state from the world.
 * ServicesSnapshot joins the services' state with the cloud manager's flag and text and the server
 * account, if there is one. AchievementsSnapshot joins the milestones of ServiceIds with the
 * unlocked ids and the stored follower count. Absent services or an absent manager give default or
 * null values, so the keys stay the same.
 */
#include "game/services/ServicesSnapshot.h"

#include <algorithm>
#include "engine/core/World.h"

#include "engine/services/GameServices.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/OnlineAccount.h"
#include "game/services/ACVManager.h"
#include "game/services/PlayCloudDataManager.h"
#include "game/services/ServiceIds.h"

namespace game {

nlohmann::ordered_json ServicesSnapshot(eng::World& world) {
  nlohmann::ordered_json j;
  eng::GameServices* services = world.GetService<eng::GameServices>();
  // Without services a default state stands in, so the fields below need no further null checks.
  const eng::GameServicesState state = services ? services->State() : eng::GameServicesState{};
  j["available"] = services != nullptr;
  j["signedIn"] = state.signedIn;
  j["restoredFromStart"] = ACVManager::shared(world).restoredFromStart;
  // Looks under the name the cloud manager saves to. This is what the services hold, while
  // "loadedData" below is the manager's own copy, so the two can differ.
  const std::optional<std::string> saved =
      services ? services->PeekSavedGame(PlayCloudDataManager::SavedGameName) : std::nullopt;
  // Null means no saved game; an empty saved text still appears as "".
  j["savedGame"] = saved ? nlohmann::ordered_json(*saved) : nlohmann::ordered_json();
  // Reads the slot directly because PlayCloudDataManager::Instance would create a manager when
  // none exists, and taking a snapshot must not change the scene.
  PlayCloudDataManager* cloud = world.Owned<PlayCloudDataManager::Shared>().instance.get();
  if (!cloud) cloud = world.FindObjectOfType<PlayCloudDataManager>(true);
  // With no manager this is false rather than null.
  j["cloudBusy"] = cloud && cloud->isProcessing();
  j["loadedData"] =
      cloud && cloud->loadedData() ? nlohmann::ordered_json(*cloud->loadedData()) : nlohmann::ordered_json();
  j["achievementsReported"] = state.unlockedAchievements;
  j["lastLeaderboardScore"] =
      state.lastReportedScore ? nlohmann::ordered_json(*state.lastReportedScore) : nlohmann::ordered_json();
  j["overlayShown"] = state.overlayShown;
  j["screen"] = state.screen ? nlohmann::ordered_json{{"title", state.screen->title},
                                                      {"summary", state.screen->summary},
                                                      {"rows", state.screen->rows}}
                             : nlohmann::ordered_json();
  j["pendingReports"] = state.pendingReports;
  // The server's account, when the services are a server's.
  if (const eng::OnlineAccount* account = world.GetService<eng::OnlineAccount>()) {
    const eng::OnlineAccount::Status a = account->AccountStatus();
    j["account"] = {{"signedIn", a.signedIn},
                    {"offline", a.offline},
                    {"id", a.account},
                    {"name", a.name},
                    {"linkCode", a.linkCode}};
  } else {
    // Null tells a world without a server account apart from an account that is merely signed out.
    j["account"] = nullptr;
  }
  return j;
}

nlohmann::ordered_json AchievementsSnapshot(eng::World& world) {
  eng::GameServices* services = world.GetService<eng::GameServices>();
  const std::vector<std::string> unlocked =
      services ? services->State().unlockedAchievements : std::vector<std::string>{};
  // The follower count is stored under the preference "gem"; a missing entry counts as 0.
  const int followers = world.prefs().GetInt("gem", 0);
  // If the ids could not be loaded, the list has no milestones and the result is an empty array.
  const ServiceIds& ids = ServiceIds::Game();
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ServiceIds::Achievement& a : ids.achievements) {
    // The unlocked list may hold either platform's ids, so a match on one is enough. The answer
    // comes from the services alone: a milestone can have full progress and still be locked.
    const bool done = std::find(unlocked.begin(), unlocked.end(), a.android) != unlocked.end() ||
                      std::find(unlocked.begin(), unlocked.end(), a.ios) != unlocked.end();
    // Progress is held between 0 and the threshold: for a threshold of 500, 120 followers give 120
    // and 730 give 500.
    list.push_back({{"followers", a.followers},
                    {"title", a.title},
                    {"unlocked", done},
                    {"progress", std::clamp(followers, 0, a.followers)}});
  }
  return list;
}

}  // namespace game
