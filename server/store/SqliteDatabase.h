#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/store/Database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace srv {

// The embedded store: one SQLite file in WAL mode. Writes go through one connection, one transaction at a
// time (SQLite allows one writer; serialising here keeps them from waiting on its lock); reads take a
// connection of their own from a pool, one per thread at most, and never wait for a writer. Every commit is
// synced to the log before it is acknowledged (synchronous=FULL), so a kill at any instant loses nothing
// that was answered. Other processes may open the same file: they take turns on its write lock.
class SqliteDatabase : public Database {
 public:
  explicit SqliteDatabase(std::string path);
  ~SqliteDatabase() override;
  Dialect dialect() const override { return Dialect::Sqlite; }
  void Write(const std::function<void(Connection&)>& fn) override;
  void Read(const std::function<void(Connection&)>& fn) override;
  bool Healthy() override;

  class Conn;

 private:
  std::unique_ptr<Conn> Open(bool readOnly);
  std::string path_;
  std::mutex writeMutex_;
  std::unique_ptr<Conn> writer_;
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Conn>> readers_;
};

}  // namespace srv
