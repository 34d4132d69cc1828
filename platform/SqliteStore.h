#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace plat {

// Preferences kept in `<dir>/prefs.sqlite3`. Each write is its own committed, fsynced transaction, so a
// crash or kill right after a Set loses nothing. Failures are logged, never thrown.
// Table prefs(key, type, ivalue, fvalue, svalue): type 1 int in ivalue, 2 float (its bit pattern in ivalue,
// a readable copy in fvalue), 3 string in svalue.
class SqliteStore : public eng::KeyValueStore {
 public:
  using LogFn = std::function<void(const std::string&)>;

  // Opens or creates the store, creating `dir` if needed. An unreadable file is moved aside (and logged)
  // and a fresh one started; if no file can be opened at all, returns a memory store so the game runs on.
  static std::unique_ptr<eng::KeyValueStore> Open(const std::string& dir, LogFn log);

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

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
  };
  using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
  using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

  struct OpenError {
    int code = 0;  // SQLite primary result code
    std::string message;
  };

  SqliteStore(std::string path, LogFn log);

  // Opens `path` and readies the schema and statements; null with `error` filled on any failure.
  static std::unique_ptr<SqliteStore> TryOpen(const std::string& path, const LogFn& log, OpenError& error);

  // Stores `key` with its type; `bindValue` binds the value column and returns SQLite's result code.
  void Write(const std::string& key, int type, const std::function<int(sqlite3_stmt*)>& bindValue);
  // Steps a bound statement that returns no rows, logging a failure with `what`.
  void Run(sqlite3_stmt* stmt, const std::string& what);
  void LogError(const std::string& what) const;

  std::string path_;
  LogFn log_;
  // Declared before the statements, so it is closed only after they are finalized.
  DbPtr db_;
  StmtPtr select_;
  StmtPtr upsert_;
  StmtPtr delete_;
  StmtPtr deleteAll_;
  StmtPtr selectAll_;
};

}  // namespace plat
