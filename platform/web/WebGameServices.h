#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/GameServices.h"
#include "platform/shared/AchievementList.h"

namespace eng {
class World;
}

namespace plat {

class ServicesOverlay;

// The game services in the browser: the player of this browser is signed in, and the saved games, the
// unlocked achievements and the best distances are kept in the page's persistent storage beside the
// preferences (slots "<prefix>cloud.<name>", "<prefix>achievements", "<prefix>leaderboard"), so a merge
// after a cleared preference store brings the progress back. The storage answers at once; each answer is
// still handed to the game a fixed delay after its request, through the main-thread queue, as the phone's
// services answer later. The screens are the same overlays the desktop draws.
class WebGameServices final : public eng::GameServices {
 public:
  struct Config {
    std::string prefix = "norrik.";
    double signInDelay = 0.5;   // seconds before a sign-in answers
    double answerDelay = 0.05;  // seconds before any other answer
    std::string leaderboardTitle = "Leaderboard";
    std::vector<Milestone> milestones;   // the achievements screen's list, in order
    std::function<int64_t()> followers;  // the player's follower count now
  };
  static constexpr size_t kBestScoresKept = 10;

  WebGameServices(Config config, eng::World& world);
  ~WebGameServices() override;

  bool IsAuthenticated() const override { return signedIn_; }
  void Authenticate(std::function<void(bool)> answer) override;
  void OpenWithAutomaticConflictResolution(const std::string& filename, eng::DataSource source,
                                           eng::ConflictResolutionStrategy strategy,
                                           OpenAnswer answer) override;
  void ReadBinaryData(const eng::SavedGameMetadata& game, ReadAnswer answer) override;
  void CommitUpdate(const eng::SavedGameMetadata& game, const eng::SavedGameMetadataUpdate& update,
                    std::vector<uint8_t> data, OpenAnswer answer) override;
  void ReportProgress(const std::string& achievementId, double percent,
                      std::function<void(bool)> answer) override;
  void ReportScore(int64_t score, const std::string& leaderboardId,
                   std::function<void(bool)> answer) override;
  void LoadScores(const std::string& leaderboardId,
                  std::function<void(const std::vector<int64_t>&)> answer) override;
  void ShowAchievementsUI() override;
  void ShowLeaderboardUI() override;
  eng::GameServicesState State() const override;
  std::optional<std::string> PeekSavedGame(const std::string& filename) const override;

 private:
  // Runs `fn` on the main thread, between frames, `delay` seconds from now; never after destruction.
  void After(double delay, std::function<void()> fn);
  std::vector<std::string> Unlocked() const;
  std::vector<int64_t> BestScores() const;

  Config config_;
  eng::World& world_;
  bool signedIn_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<ServicesOverlay> overlay_;
};

}  // namespace plat
