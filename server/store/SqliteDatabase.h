#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/store/Database.h"
#include "server/store/WriteGroups.h"

struct sqlite3;
struct sqlite3_stmt;

namespace srv {

// The embedded store: one SQLite file in WAL mode. Writes go through one connection (SQLite allows one
// writer; serialising here keeps them from waiting on its lock) and commit in groups: the writes that
// queued while one commit went on run next, each inside a savepoint of one transaction, and commit
// together, so a burst of small writes shares one commit's log writes and locks. A write that fails is
// rolled back to its savepoint alone; each caller returns only once the group's commit is done. Reads
// take a connection of their own from a pool, one per thread at most, and never wait for a writer. A commit is in
// the log file before it is acknowledged, so a kill of the process at any instant loses nothing answered;
// with Sync::Full it is also on the disk (a power cut loses nothing either), at one disk flush a write.
// Other processes may open the same file: they take turns on its write lock. The log is copied back into
// the file by a thread of its own, once a second, so no request waits for that.
class SqliteDatabase : public Database {
 public:
  enum class Sync { Normal, Full };
  explicit SqliteDatabase(std::string path, Sync sync = Sync::Normal);
  ~SqliteDatabase() override;
  Dialect dialect() const override { return Dialect::Sqlite; }
  void Write(const std::function<void(Connection&)>& fn) override;
  void Read(const std::function<void(Connection&)>& fn) override;

  // Writes committed together at most (the rest wait for the next commit).
  static constexpr size_t kGroupLimit = 64;

  class Conn;
  struct Queued;

 private:
  std::unique_ptr<Conn> Open(bool readOnly);
  void Commit(const std::vector<Queued*>& group);
  std::string path_;
  Sync sync_;
  std::unique_ptr<Conn> writer_;
  WriteGroups<Queued> groups_{1, kGroupLimit};  // one group at a time on the writer
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Conn>> readers_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool stopping_ = false;
  std::thread checkpointer_;
};

}  // namespace srv
