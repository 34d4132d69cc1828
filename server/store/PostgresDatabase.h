#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store/Database.h"
#include "server/store/WriteGroups.h"

namespace srv {

// PostgreSQL through libpq: a pool of connections, each preparing the server's statements on first use.
// A connection that breaks (the database restarted, the network dropped) fails its request with 503 and
// connects again when it is next taken from the pool; a transaction that lost a serialisation race or a
// deadlock is run again, at most three times.
class PostgresDatabase : public Database {
 public:
  // writeGroups: single-statement writes committed at once (each a group of those that queued meanwhile).
  PostgresDatabase(std::string url, int poolSize, int writeGroups = 4);
  ~PostgresDatabase() override;
  Dialect dialect() const override { return Dialect::Postgres; }
  void Write(const std::function<void(Connection&)>& fn) override;
  void Read(const std::function<void(Connection&)>& fn) override;
  std::vector<SqlRow> WriteOne(const Statement& s, const std::vector<SqlValue>& params) override;
  void OpenAll(const std::vector<const Statement*>& prepare) override;

  // Writes committed together at most.
  static constexpr size_t kGroupLimit = 64;

  class Conn;
  struct Queued;

 private:
  void CommitGroup(const std::vector<Queued*>& group);
  void Transaction(const std::function<void(Connection&)>& fn, bool ownTransaction);
  std::unique_ptr<Conn> Take();
  void Give(std::unique_ptr<Conn> c);

  std::string url_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Conn>> idle_;
  int outstanding_ = 0;  // connections taken or idle, at most poolSize_
  int poolSize_;
  WriteGroups<Queued> groups_;  // single-statement writes, at most --write-groups groups at once
};

}  // namespace srv
