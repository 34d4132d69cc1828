#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/store/Database.h"

namespace srv {

struct Account {
  int64_t id = 0;        // the store's own key, never shown
  std::string publicId;  // the "account" players and the game see
  std::string name;
};

struct SavedGame {
  int64_t version = 0;
  std::string data;  // base64, as the client sent it
  int64_t modifiedMs = 0;
};

struct BoardEntry {
  int64_t rank = 0;
  std::string name;
  int64_t score = 0;
  std::string account;
  bool verified = false;
};

struct BoardPage {
  std::vector<BoardEntry> entries;
  std::optional<int64_t> me;  // the caller's rank, none without a score on the board
};

struct AnalyticsEvent {
  std::optional<std::string> insertId;  // the uploader's id: an event sent twice is stored once
  std::string json;
};

// Everything the server keeps, over either database. Each call is one transaction: it is done (and durable)
// when it returns, or it throws StoreUnavailable and nothing of it is kept.
class Store {
 public:
  static constexpr int64_t kSessionLifeMs = 30LL * 24 * 3600 * 1000;
  static constexpr int64_t kLinkCodeLifeMs = 10LL * 60 * 1000;

  // "postgresql://..." or "postgres://..." opens PostgreSQL (poolSize connections, writeGroups single-statement
  // writes committed at once, see PostgresDatabase), anything else a SQLite file (fullSync: every commit
  // flushed to the disk, see SqliteDatabase).
  static std::unique_ptr<Database> OpenDatabase(const std::string& where, int poolSize, bool fullSync = false,
                                                int writeGroups = 4);

  explicit Store(std::unique_ptr<Database> db);  // applies the migrations
  Database& database() { return *db_; }

  struct SignedIn {
    Account account;
    std::string token;
  };
  // A device seen before gets its account back; a new one gets a new account. With a link code the device
  // joins the code's account instead; none when the code is unknown, used or expired.
  std::optional<SignedIn> SignIn(const std::string& device, const std::optional<std::string>& linkCode,
                                 int64_t nowMs);
  // The account a live token signs in, without its name (names change: AccountById reads the current one).
  // A session never changes once made and leaves the table only after it expires, so each server remembers
  // a token's account for kSessionMemoryMs after reading it and asks the database again only then; the
  // expiry is checked on every call.
  std::optional<Account> Authenticate(const std::string& token, int64_t nowMs);
  static constexpr int64_t kSessionMemoryMs = 60 * 1000;
  static constexpr size_t kSessionMemory = 100'000;  // tokens remembered at most
  std::optional<Account> AccountById(int64_t account);
  // Drops the sessions and link codes expired by nowMs, kSweepBatch rows a statement; returns how many.
  // Expired ones are refused whether dropped or not: this only keeps the tables from growing (the server
  // runs it on a timer, see ExpirySweeper).
  size_t SweepExpired(int64_t nowMs);
  static constexpr size_t kSweepBatch = 1000;
  // False when another account holds the name (compared without case).
  bool SetName(int64_t account, const std::string& name);
  std::string NewLinkCode(int64_t account, int64_t nowMs);

  std::optional<SavedGame> GetSave(int64_t account, const std::string& name);
  struct PutResult {
    bool written = false;
    int64_t version = 0;              // the new version when written
    std::optional<SavedGame> stored;  // what is there when not written
  };
  // Written only when the stored version is `replaces` (0: nothing stored yet).
  PutResult PutSave(int64_t account, const std::string& name, int64_t replaces, const std::string& data,
                    int64_t modifiedMs);

  // The first unlock time is kept.
  int64_t Unlock(int64_t account, const std::string& id, int64_t nowMs);
  std::vector<std::pair<std::string, int64_t>> Achievements(int64_t account);

  struct ScoreResult {
    int64_t best = 0;
    int64_t rank = 0;
  };
  // The best score is kept; a verified post of the same score marks it verified. With `replay` (a verified
  // score's, base64) the replay is kept when it beats the player's best verified one on the board.
  ScoreResult PostScore(int64_t account, const std::string& board, int64_t score, bool verified,
                        int64_t nowMs, const std::string* replay = nullptr);
  struct KeptReplay {
    int64_t score = 0, reachedMs = 0;
    std::string data;  // base64
  };
  // The replay of the player's best verified score (by their public account id).
  std::optional<KeptReplay> BestReplay(const std::string& board, const std::string& account);
  BoardPage Top(const std::string& board, int limit, int64_t account);
  BoardPage Around(const std::string& board, int radius, int64_t account);

  // Returns how many were accepted (duplicates of stored events count as accepted).
  size_t AddAnalytics(const std::vector<AnalyticsEvent>& events, int64_t nowMs);
  // Writes one stored event a line, oldest first, with the store's id and the time received; returns the count.
  size_t ExportAnalytics(std::ostream& out, int64_t afterId);

  bool Healthy() { return db_->Healthy(); }
  // Opens every pooled database connection with the statements of the common requests prepared (see
  // Database::OpenAll).
  void OpenAll();

  // Ranks are counted from a table of how many best scores fall in each range, at four widths (1, 64, 4096
  // and 262144 points), so finding a rank sums at most about 230 ranges plus the ties at the exact score,
  // never the rows above.
  static constexpr int kLevels = 4;
  static constexpr int kLevelBits = 6;
  static constexpr int kShards = 4;  // each count is split so concurrent posts rarely wait on one row

 private:
  std::unique_ptr<Database> db_;
  struct KnownSession {
    Account account;
    int64_t expiresMs = 0, readMs = 0;
  };
  std::mutex sessionsMutex_;
  std::unordered_map<std::string, KnownSession> sessions_;  // by token hash
};

}  // namespace srv
