#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/GameServices.h"
#include "platform/shared/AchievementList.h"

namespace eng {
class World;
}

namespace plat {

class ServicesOverlay;

// The game services on this machine: a sign-in whose outcome is configured, saved games as one file
// per name in a cloud folder (any synced folder works), achievements and the leaderboard kept in
// that folder, and their screens drawn as overlays over the game.
//
// Files work on a worker thread. Each answer is handed to the main thread a fixed delay after its
// request; if the worker is not done by then the main thread waits for it a short while, so answers
// come at the same frame on every run, and after kAnswerTimeout it answers TimeoutError instead.
class LocalGameServices : public eng::GameServices {
 public:
  enum class SignIn { Succeed, Fail, Never };
  struct Config {
    std::string folder;  // the cloud folder; created on first use
    SignIn signIn = SignIn::Succeed;
    double signInDelay = 0.5;   // seconds before a sign-in answers
    double answerDelay = 0.05;  // seconds before any other answer
    std::string leaderboardTitle = "Leaderboard";
    std::vector<Milestone> milestones;   // the achievements screen's list, in order
    std::function<int64_t()> followers;  // the player's follower count now
  };
  static constexpr double kAnswerTimeout = 10.0;  // seconds a file request may take
  static constexpr size_t kBestScoresKept = 10;

  LocalGameServices(Config config, eng::World& world);
  ~LocalGameServices() override;  // finishes queued file work, so nothing committed is lost

  // "succeed", "fail" or "never".
  static bool ParseSignIn(const std::string& text, SignIn& out);
  // The saved game's file in the folder.
  std::string SavedGamePath(const std::string& filename) const;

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

  // Blocks until the worker has no file work left (tests, shutdown).
  void WaitIdle();

 private:
  struct Outcome;  // what a file job hands back: a status, bytes, metadata, scores, log lines
  using Job = std::function<Outcome()>;
  // Runs `job` on the worker and `answer` on the main thread `delay` seconds from now.
  void Request(double delay, Job job, std::function<void(Outcome&)> answer);
  // Runs `fn` on the main thread once `delay` seconds of real time have passed.
  void After(double delay, std::function<void()> fn);
  void WorkerLoop();
  double Now() const;

  Config config_;
  eng::World& world_;
  bool signedIn_ = false;
  bool signInPending_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // posted calls skip a destroyed service
  std::unique_ptr<ServicesOverlay> overlay_;

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false, stopping_ = false;
  std::thread worker_;
};

}  // namespace plat
