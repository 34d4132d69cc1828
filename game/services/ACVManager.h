#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"

namespace eng {
class GameServices;
}

namespace game {

class PopupManager;
class UIManager;

// Achievements and the leaderboard: reports follower milestones and the best distance and opens the
// services' own screens. Lives on the kept object "ACVManager".
class ACVManager : public eng::Component {
 public:
  static constexpr int MilestoneCount = 27;
  static constexpr std::array<int, MilestoneCount> Thresholds = {
      100,    200,    300,    400,    500,     1000,    5000,    7000,    10000,
      15000,  20000,  50000,  60000,  70000,   80000,   90000,   100000,  150000,
      200000, 300000, 500000, 750000, 1000000, 1500000, 2500000, 5000000, 10000000};

  // Kept across scene loads, one set per session (the world holds it).
  struct Shared {
    bool restoredFromStart = false;  // a sign-in at runner start has succeeded
    bool onIPhone = false;           // the build runs on an iPhone (Game Center)
  };
  static Shared& shared(eng::World& world) { return world.Owned<Shared>(); }

  // The stored mark of milestone `index`: "acv0" .. "acv26".
  static std::string MarkKey(int index) { return "acv" + std::to_string(index); }

  // Reports every milestone passed that is not marked yet; a milestone is marked when its report succeeds.
  void ReportSubsribers(int followers);
  void ReportScoreToLeaderboard(int score);
  void ShowLeaderboard();
  void ShowMissions();
  void ShowBadPopup();

  int platformIndex() const { return platformIndex_; }
  const std::string& leaderboardId() const { return leaderboardId_; }
  // (Android id, iOS id) of a follower threshold; empty when the ids file lacks it.
  std::array<std::string, 2> AchievementIds(int threshold) const;

  void Awake() override;
  void OnEnable() override;

 private:
  eng::GameServices* Services() const;
  void SignInThen(void (ACVManager::*onAnswer)(bool));
  void OnSignInForLeaderboard(bool success);
  void OnSignInForAchievements(bool success);

  std::string leaderboardId_;
  std::map<int, std::array<std::string, 2>> achievementIds_;
  std::vector<int> thresholds_;
  int platformIndex_ = 0;
  eng::Handle<PopupManager> popupManager_;
  eng::Handle<UIManager> uiManager_;
  bool enabledOnce_ = false;
};

}  // namespace game
