/*
 * Stands in for the platform's game services and lets a test choose each outcome. A call counts or
 * records itself at once, fixes its result from the settings of that moment, and posts the answer
 * for later, so changing a status afterwards does not affect a request already made. There is a
 * single saved game, `payload`, which commits write and reads return whatever name was opened.
 */
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/GameServices.h"

// Game services under a test's control: each answer is posted to the world's main-thread queue and
// so arrives in the next frame, with the statuses the test set.
class FakeGameServices : public eng::GameServices {
 public:
  using Status = eng::SavedGameRequestStatus;
  // The world is held by reference and must outlive this object.
  explicit FakeGameServices(eng::World& world) : world_(world) {}

  // Test controls.
  bool signedIn = false;
  // Never leaves the sign-in unanswered, for testing a caller that has to go on without a reply.
  enum class SignInAnswer { Succeed, Fail, Never } signInAnswer = SignInAnswer::Succeed;
  Status openStatus = Status::Success, readStatus = Status::Success, commitStatus = Status::Success;
  bool readNoBytes = false;            // the read hands back no byte array at all
  bool reportsFail = false;            // achievement reports fail even when signed in (a broken folder)
  std::optional<std::string> payload;  // the saved game's bytes; none: never written
  // What was asked.
  int signIns = 0, opens = 0, reads = 0, commits = 0;
  std::vector<std::pair<std::string, double>> progressReports;
  std::vector<std::pair<int64_t, std::string>> scoreReports;
  std::vector<int64_t> scores;  // what LoadScores answers
  int achievementScreens = 0, leaderboardScreens = 0;

  bool IsAuthenticated() const override { return signedIn; }
  void Authenticate(std::function<void(bool)> answer) override {
    ++signIns;
    // The attempt is counted, but nothing is posted.
    if (signInAnswer == SignInAnswer::Never) return;
    const bool ok = signInAnswer == SignInAnswer::Succeed;
    // The flag changes inside the posted task, just before the answer, so the caller still sees
    // itself signed out until then. This task uses the object itself, which must therefore be
    // alive when the queue runs.
    Post([this, ok, answer] {
      if (ok) signedIn = true;
      answer(ok);
    });
  }
  void OpenWithAutomaticConflictResolution(const std::string& name, eng::DataSource source,
                                           eng::ConflictResolutionStrategy strategy,
                                           OpenAnswer answer) override {
    ++opens;
    lastSource = source;
    lastStrategy = strategy;
    // The second field is true only when the open is set to succeed; the metadata is handed back
    // with failures too.
    eng::SavedGameMetadata m{name, openStatus == Status::Success, 0};
    const Status s = openStatus;
    Post([answer, s, m] { answer(s, m); });
  }
  void ReadBinaryData(const eng::SavedGameMetadata&, ReadAnswer answer) override {
    ++reads;
    std::optional<std::vector<uint8_t>> bytes;
    // Three results are kept apart: no array at all, an empty array for a game never written, and
    // the stored bytes. The read status is independent of them, so a failed read can still carry
    // bytes.
    if (!readNoBytes)
      bytes.emplace(payload ? std::vector<uint8_t>(payload->begin(), payload->end())
                            : std::vector<uint8_t>{});
    const Status s = readStatus;
    Post([answer, s, bytes] { answer(s, bytes); });
  }
  void CommitUpdate(const eng::SavedGameMetadata& m, const eng::SavedGameMetadataUpdate&,
                    std::vector<uint8_t> data, OpenAnswer answer) override {
    ++commits;
    const Status s = commitStatus;
    // Stored at the call, not when the answer arrives, so a read made right after sees the new
    // bytes. A failing commit leaves the old ones in place.
    if (s == Status::Success) payload = std::string(data.begin(), data.end());
    Post([answer, s, m] { answer(s, m); });
  }
  void ReportProgress(const std::string& id, double percent, std::function<void(bool)> answer) override {
    progressReports.emplace_back(id, percent);
    // The report has been recorded by now, so a test sees it even when it is turned down for want
    // of a sign-in.
    const bool ok = signedIn && !reportsFail;
    Post([answer, ok] { answer(ok); });
  }
  void ReportScore(int64_t score, const std::string& board, std::function<void(bool)> answer) override {
    scoreReports.emplace_back(score, board);
    const bool ok = signedIn;
    Post([answer, ok] { answer(ok); });
  }
  void LoadScores(const std::string&, std::function<void(const std::vector<int64_t>&)> answer) override {
    // The same list for any board, copied now so that later changes by the test do not reach this
    // answer.
    const std::vector<int64_t> s = scores;
    Post([answer, s] { answer(s); });
  }
  void ShowAchievementsUI() override { ++achievementScreens; }
  void ShowLeaderboardUI() override { ++leaderboardScreens; }
  eng::GameServicesState State() const override {
    eng::GameServicesState s;
    // Only the sign-in is filled in; the rest keeps its defaults.
    s.signedIn = signedIn;
    return s;
  }
  std::optional<std::string> PeekSavedGame(const std::string&) const override { return payload; }

  // What the latest open asked for; until one is made, these hold the starting values given here.
  eng::DataSource lastSource = eng::DataSource::ReadCacheOrNetwork;
  eng::ConflictResolutionStrategy lastStrategy = eng::ConflictResolutionStrategy::UseOriginal;

 private:
  void Post(std::function<void()> fn) { world_.mainThread.Post(std::move(fn)); }
  eng::World& world_;
};
