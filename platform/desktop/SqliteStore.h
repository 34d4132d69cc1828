#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/services/KeyValueStore.h"
#include "platform/desktop/WalCheckpointer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace plat {

// Preferences kept in `<dir>/prefs.sqlite3`, every value also held in memory so reads never touch the file.
// Each write is committed before the call returns (WAL): it survives the process being killed at any moment;
// a power cut may lose the last commits, as nothing is synced to the disk per write. Copying the log back
// into the file, and the syncs that go with it, happen on a thread of the store's own (WalCheckpointer).
// One game per data folder: the folder itself is locked from the launch on, whether or not the file can be
// written then.
// A prefs file (or its journal) that is a link or anything but a regular file is never opened: the store
// runs in memory and says so.
// When the file cannot be written (a full disk, no write permission) the values stay in memory, the failure
// is logged once, and everything changed since is written as soon as writing works again. Only a file SQLite
// reports as corrupt or not a database is set aside. Failures are logged, never thrown.
// Table prefs(key, type, ivalue, fvalue, svalue): type 1 int in ivalue, 2 float (its bit pattern in ivalue,
// a readable copy in fvalue), 3 string in svalue.
class SqliteStore : public eng::KeyValueStore {
 public:
  using LogFn = std::function<void(const std::string&)>;
  struct Options {
    std::string vfs;            // SQLite file layer by name; empty: the system's one for a single process
    double retrySeconds = 1.0;  // while the file cannot be opened, the least time between two tries
  };

  // Opens or creates the store, creating `dir` if needed. Null only when another game holds the folder
  // (logged). A file that cannot be opened for writing is kept: the store reads what it can and runs on
  // that copy in memory until writing works again.
  static std::unique_ptr<SqliteStore> Open(const std::string& dir, LogFn log, const Options& options);
  static std::unique_ptr<SqliteStore> Open(const std::string& dir, LogFn log) {
    return Open(dir, std::move(log), Options{});
  }

  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  bool HasKey(const std::string& key) const override;
  int GetInt(const std::string& key, int fallback = 0) const override;
  float GetFloat(const std::string& key, float fallback = 0.0f) const override;
  std::string GetString(const std::string& key, const std::string& fallback = "") const override;
  void SetInt(const std::string& key, int value) override;
  void SetFloat(const std::string& key, float value) override;
  void SetString(const std::string& key, const std::string& value) override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  std::vector<Entry> Entries() const override;
  bool IsSaving() const override { return !failing_; }
  void RetryWrites() override;

  // Where later messages go (the game's log once the engine exists).
  void SetLog(LogFn log) { log_ = std::move(log); }
  const std::string& path() const { return path_; }
  // What the checkpointer has done; all zero without one (no file, or it could not start).
  WalCheckpointer::Stats CheckpointStats() const {
    return checkpointer_ ? checkpointer_->stats() : WalCheckpointer::Stats{};
  }
  // Writes whatever is not yet in the file; true when nothing is left pending. Every write and the
  // destructor do this too.
  bool Flush();

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
  };
  using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
  using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;
  using Clock = std::chrono::steady_clock;

  struct OpenError {
    int code = 0;  // SQLite primary result code
    std::string message;
  };

  SqliteStore(std::string path, LogFn log, Options options);

  // Opens the file for writing, takes its lock and reads every value into `values`; false with `error`.
  bool Connect(std::map<std::string, Value>& values, OpenError& error);
  // The checkpointer on a second connection to the file `db` has just opened; without one SQLite copies the
  // log back itself.
  void StartCheckpointer(sqlite3* db);
  // The connection's busy handler: waits out the checkpointer's held copy, and anyone else's lock for at
  // most the busy timeout.
  static int OnBusy(void* context, int tries);
  // The SQLite file layer the file is opened through (see Options::vfs).
  std::string FileLayer() const;
  // Finalizes the statements, stops the checkpointer and closes the file.
  void Close();
  // Rebuilds a file made with another page size (an older build's) with ours; on failure it keeps its own.
  void UsePageSize(sqlite3* db);
  // Reads what it can of a file that cannot be opened for writing.
  void ReadWhatItCan();
  // Reconnects after a failed open, at most once per retry interval (always when `force`); the file's values
  // fill in every key not changed since.
  bool Reconnect(bool force);
  bool FlushPending(bool force);
  // Stores `key` from memory: its value, or its deletion when memory no longer has it.
  int WriteKey(const std::string& key);
  void Changed(const std::string& key);
  // The file holds the value memory has for `key`.
  bool InFile(const std::string& key) const;
  void ReportFailure(const std::string& what, const std::string& message);
  // Takes the folder's lock (see lockFd_); false when another game holds it. A folder that cannot be opened
  // yet (not created) leaves it to a later try.
  bool LockFolder();
  void Say(const std::string& line) const;

  std::string path_;
  LogFn log_;
  Options options_;
  // Declared before the statements, so it is closed only after they are finalized.
  DbPtr db_;
  StmtPtr update_;
  StmtPtr upsert_;
  StmtPtr delete_;
  StmtPtr deleteAll_;
  std::unique_ptr<WalCheckpointer> checkpointer_;  // on db_'s file; stopped before db_ closes

  std::map<std::string, Value> values_;  // every value, ordered by key bytes as the file lists them
  std::set<std::string> dirty_;          // keys changed in memory and not yet in the file
  bool clearPending_ = false;            // DeleteAll not yet in the file
  bool failing_ = false;                 // writing does not work; logged once when it starts and once it ends
  Clock::time_point nextConnect_{};
  Clock::time_point nextRetry_{};  // RetryWrites waits until then
  Clock::time_point busySince_{};  // when the lock the connection waits for was first found taken
  int lockFd_ = -1;                // the data folder, open and flock()ed for the whole launch
  bool folderInUse_ = false;       // a later try found the folder locked by another game; logged once
};

}  // namespace plat
