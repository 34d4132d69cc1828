#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/GameServices.h"
#include "engine/services/HttpClient.h"
#include "engine/services/OnlineAccount.h"
#include "platform/shared/AchievementList.h"

namespace eng {
class World;
}

namespace plat {

class ServicesOverlay;

// The game services on the game's own server, over web requests: the device signs in with an id of its
// own (random, made once and kept with the data), saved games carry the server's version so a write
// made on another device meanwhile is noticed, and unlocks, scores and saves that find no server are
// kept (with the device id, in the state the platform stores) and sent again, waiting longer each time.
// No call ever waits for the network: every answer comes later, on the main thread.
//
// A saved game written elsewhere since this device read it is settled as the folder services settle
// synced copies: the most recently saved copy wins, and the other is kept on the server beside it as
// "<name>.kept-<its save time in ms>".
class ServerGameServices final : public eng::GameServices, public eng::OnlineAccount {
 public:
  // Runs `fn` after `seconds` of real time, on any thread (the services hand it to the main thread).
  using Scheduler = std::function<void(double seconds, std::function<void()> fn)>;
  struct Config {
    std::string url;                              // the server's base address, "https://host[:port]"
    std::string leaderboardId;                    // the board the leaderboard screen shows
    std::vector<std::string> leaderboardAliases;  // other ids of that same board (another platform's)
    std::vector<Milestone> milestones;            // the achievements screen's list, in order
    std::function<int64_t()> followers;           // the player's follower count now
    // The stored state (device id, what is left to deliver) as one text; nothing when none is stored.
    std::function<std::optional<std::string>()> loadState;
    std::function<bool(const std::string&)> saveState;
    Scheduler after;
    // The replay file of the run that reached `score` (the best run's, when its distance gives that score);
    // empty when none is kept. Posted with the score so the server can prove it.
    std::function<std::string(int64_t score)> replayOf;
    // Plays a place's fetched replay as a ghost run (the player's name with it); unset: places are not tapped.
    std::function<void(const std::vector<uint8_t>& replay, const std::string& name)> playGhost;
    // The word that marks a verified place on the board, in the language the game shows.
    std::function<std::string()> verifiedMark = [] { return std::string("VERIFIED"); };
    double requestTimeout = 10.0;    // seconds per request
    int attempts = 3;                // tries of a request the player waits on (sign-in, screens, saved games)
    double firstRetrySeconds = 0.5;  // the wait after a first failure; doubled after each one
    double maxRetrySeconds = 60.0;
    // A busy server's Retry-After is honoured up to this long; a request the player waits on gives up at
    // once rather than wait beyond maxRetrySeconds (what is kept to send waits it out).
    double maxRetryAfterSeconds = 600.0;
  };
  static constexpr size_t kMaxSavedGameBytes = 256 * 1024;
  static constexpr int kTopCount = 10;
  static constexpr int kAroundRadius = 5;
  static constexpr size_t kMaxPending = 200;      // the oldest unlock or score goes first past this
  static constexpr size_t kMaxPendingCopies = 8;  // saved-game copies waiting; the oldest kept one goes first

  // 1 to 64 of [A-Za-z0-9_.-]: saved-game names and ids the server takes in its paths.
  static bool ValidId(const std::string& id);
  // 16 to 128 of [A-Za-z0-9_-].
  static bool ValidDeviceId(const std::string& id);
  // 1 to 20 letters, digits, spaces and "_-.".
  static bool ValidDisplayName(const std::string& name);
  // https, or plain http to this machine only.
  static bool AcceptableUrl(const std::string& url);
  // 43 characters of base64url from 256 random bits.
  static std::string NewDeviceId();

  ServerGameServices(Config config, eng::World& world, eng::HttpClient& http);
  ~ServerGameServices() override;

  const std::string& deviceId() const { return deviceId_; }

  // Game services.
  bool IsAuthenticated() const override { return !token_.empty(); }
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
  // The player's own best on the board (the one score the game restores its best distance from).
  void LoadScores(const std::string& leaderboardId,
                  std::function<void(const std::vector<int64_t>&)> answer) override;
  void ShowAchievementsUI() override;
  void ShowLeaderboardUI() override;
  eng::GameServicesState State() const override;
  std::optional<std::string> PeekSavedGame(const std::string& filename) const override;

  // The account.
  Status AccountStatus() const override;
  void SetDisplayName(const std::string& name, Answer answer) override;
  void RequestLinkCode(Answer answer) override;
  void LinkWithCode(const std::string& code, Answer answer) override;

 private:
  struct Pending {
    std::string kind;  // "unlock", "score", "save" (a write that found no server), "keep" (a copy set aside)
    std::string id;    // achievement id, board id or saved-game name
    int64_t score = 0;
    std::string data;  // saved games: the payload; scores: the replay (may be empty)
    int64_t modifiedMs = 0;
    std::function<void(bool)> answer;  // the first outcome, for the caller that asked; not stored
    uint64_t serial = 0;               // which one a delivery's answer is for
  };
  struct Copy {
    int64_t version = 0;
    std::string data;
    int64_t modifiedMs = 0;
  };
  struct Call;
  using Done = std::function<void(const eng::HttpResponse&)>;

  // A request to the server; `authed` ones carry the token and sign in again once on a 401. A network
  // fault, a 5xx or a 429 is tried again after a growing wait, `attempts` times in all.
  void Send(std::string method, std::string path, std::string body, bool authed, int attempts, Done done);
  void Attempt(std::shared_ptr<Call> call);
  void SignIn(const std::string& linkCode, int attempts, std::function<void(const eng::HttpResponse&)> done);
  bool TakeSession(const eng::HttpResponse& r);
  void FetchAchievements(std::function<void()> then = {});
  // Runs `fn` on the main thread after `seconds`; never once the services are gone.
  void After(double seconds, std::function<void()> fn);
  double Backoff(int failures) const;
  // The wait a reply asks for before the next try: its Retry-After (429 or 503, in whole seconds), capped
  // by maxRetryAfterSeconds; 0 when it asks for none.
  double RetryAfter(const eng::HttpResponse& r) const;

  void Queue(Pending p);
  void Flush();
  void FlushFailed();
  void Delivered();
  // Writes `p` (a "save" or "keep") with the version it replaces; a 409 goes to Settle.
  void PutSave(const std::string& name, const std::string& data, int64_t modifiedMs, int64_t version,
               int tries, std::function<void(eng::SavedGameRequestStatus, bool retryable)> done);
  void Settle(const std::string& name, const std::string& ours, int64_t ourModifiedMs,
              const eng::HttpResponse& r, int tries,
              std::function<void(eng::SavedGameRequestStatus, bool retryable)> done);
  std::string BoardOf(const std::string& id) const;
  void LoadStoredState();
  void StoreState();
  void ShowScreen(const eng::GameServicesScreen& screen, std::function<void(size_t row)> onRow = {});
  // Fetches the replay of the board's place `account` and plays it as a ghost, or says why not.
  void WatchPlace(const std::string& board, const std::string& account, const std::string& name);
  eng::GameServicesScreen AchievementsNow() const;

  Config config_;
  eng::World& world_;
  eng::HttpClient& http_;
  std::unique_ptr<ServicesOverlay> overlay_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  std::string deviceId_, token_, account_, name_;
  bool signingIn_ = false;
  std::vector<std::function<void(bool)>> signInWaiters_;
  bool offline_ = false;
  std::string linkCode_;
  int64_t linkCodeExpiresMs_ = 0;

  std::map<std::string, Copy> copies_;  // the server's copy of each saved game as last seen
  std::vector<std::string> unlocked_;   // what the server holds, in unlock order
  std::optional<int64_t> lastScore_;
  struct Refusal {
    int64_t score;
    std::string reason;  // the server's, as shown
  };
  std::optional<Refusal> refused_;  // the last score the server refused, until one is taken
  std::vector<Pending> pending_;
  bool flushing_ = false, flushDue_ = false;
  int flushFailures_ = 0;
  double lastRetryAfter_ = 0;  // what the last reply asked to wait, for the next try of what is kept
  uint64_t lastSerial_ = 0, inFlight_ = 0;
  int screenShown_ = 0;  // counts screens shown, so a late answer never replaces a newer or closed one
};

}  // namespace plat
