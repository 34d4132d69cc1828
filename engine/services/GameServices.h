#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// The phone's game services as the game calls them: sign-in of the local player, saved games,
// achievements and leaderboards. Every answer arrives later, on the main thread, between frames;
// an answer may never come (a sign-in that hangs), so callers never wait on one without a way out.

// Outcome of a saved-game request; the names are what the logs show.
enum class SavedGameRequestStatus {
  Success,
  TimeoutError,
  InternalError,
  AuthenticationError,
  BadInputError
};

inline const char* ToString(SavedGameRequestStatus s) {
  switch (s) {
    case SavedGameRequestStatus::Success:
      return "Success";
    case SavedGameRequestStatus::TimeoutError:
      return "TimeoutError";
    case SavedGameRequestStatus::InternalError:
      return "InternalError";
    case SavedGameRequestStatus::AuthenticationError:
      return "AuthenticationError";
    case SavedGameRequestStatus::BadInputError:
      return "BadInputError";
  }
  return "InternalError";
}

// Where an open reads from.
enum class DataSource { ReadCacheOrNetwork, ReadNetworkOnly };
// How an open settles two versions of one saved game.
enum class ConflictResolutionStrategy { UseLongestPlaytime, UseOriginal, UseMostRecentlySaved };

// A saved game as an open hands it back; reads and commits need an open one.
struct SavedGameMetadata {
  std::string filename;
  bool isOpen = false;
  int64_t lastModifiedMs = 0;  // Unix milliseconds of the last commit, 0 when never written
};

// What a commit changes besides the payload. The game sets no description, cover image or played
// time, so the update carries none.
struct SavedGameMetadataUpdate {};

// What a services screen shows: its title, the line under it and its rows.
struct GameServicesScreen {
  std::string title, summary;
  std::vector<std::string> rows;
};

// What the services hold now, for the driver's snapshot and for tests.
struct GameServicesState {
  bool signedIn = false;
  std::vector<std::string> unlockedAchievements;  // achievement ids, in the order first unlocked
  std::optional<int64_t> lastReportedScore;       // the last score any leaderboard accepted
  bool overlayShown = false;                      // a services screen is up
  std::optional<GameServicesScreen> screen;       // what that screen shows
  size_t pendingReports = 0;  // unlocks, scores and saves kept to deliver when a server answers again
};

class GameServices {
 public:
  using OpenAnswer = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;
  // No bytes at all (nullopt) differs from an empty payload.
  using ReadAnswer = std::function<void(SavedGameRequestStatus, const std::optional<std::vector<uint8_t>>&)>;

  virtual ~GameServices() = default;

  // Sign-in.
  virtual bool IsAuthenticated() const = 0;
  virtual void Authenticate(std::function<void(bool success)> answer) = 0;

  // Saved games, one payload per name.
  virtual void OpenWithAutomaticConflictResolution(const std::string& filename, DataSource source,
                                                   ConflictResolutionStrategy strategy,
                                                   OpenAnswer answer) = 0;
  virtual void ReadBinaryData(const SavedGameMetadata& game, ReadAnswer answer) = 0;
  virtual void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                            std::vector<uint8_t> data, OpenAnswer answer) = 0;

  // Achievements and leaderboards.
  virtual void ReportProgress(const std::string& achievementId, double percent,
                              std::function<void(bool success)> answer) = 0;
  virtual void ReportScore(int64_t score, const std::string& leaderboardId,
                           std::function<void(bool success)> answer) = 0;
  // The leaderboard's scores, best first; empty when there are none or they could not be read.
  virtual void LoadScores(const std::string& leaderboardId,
                          std::function<void(const std::vector<int64_t>& scores)> answer) = 0;
  virtual void ShowAchievementsUI() = 0;
  virtual void ShowLeaderboardUI() = 0;

  virtual GameServicesState State() const = 0;
  // The stored payload of a saved game as text, without opening it (snapshot, tests).
  virtual std::optional<std::string> PeekSavedGame(const std::string& filename) const = 0;
};

}  // namespace eng
