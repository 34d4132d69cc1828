#include "server/store/SqliteDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <exception>

namespace srv {

namespace {
std::string Translate(const char* sql) {
  std::string out(sql);
  for (char& c : out)
    if (c == '$') c = '?';
  return out;
}
}  // namespace

class SqliteDatabase::Conn : public Connection {
 public:
  explicit Conn(sqlite3* db) : db_(db) {}
  ~Conn() override {
    for (auto& [k, st] : cache_) sqlite3_finalize(st);
    sqlite3_close_v2(db_);
  }

  std::vector<SqlRow> Run(const Statement& s, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* st = Prepared(s);
    struct Reset {
      sqlite3_stmt* st;
      ~Reset() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
      }
    } reset{st};
    for (size_t i = 0; i < params.size(); ++i) {
      const int at = int(i + 1);
      const SqlValue& v = params[i];
      if (const auto* n = std::get_if<int64_t>(&v))
        sqlite3_bind_int64(st, at, *n);
      else if (const auto* t = std::get_if<std::string>(&v))
        sqlite3_bind_text(st, at, t->data(), int(t->size()), SQLITE_STATIC);
      else
        sqlite3_bind_null(st, at);
    }
    std::vector<SqlRow> rows;
    for (;;) {
      const int rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail(rc);
      const int n = sqlite3_column_count(st);
      SqlRow row;
      row.reserve(size_t(n));
      for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_INTEGER:
            row.emplace_back(int64_t(sqlite3_column_int64(st, c)));
            break;
          case SQLITE_NULL:
            row.emplace_back(std::monostate{});
            break;
          default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            row.emplace_back(std::string(text ? text : "", size_t(sqlite3_column_bytes(st, c))));
          }
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  void Execute(const std::string& sql) override {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) Fail(rc);
  }

  // False once SQLite has ended the transaction by itself (an I/O error, a full disk).
  bool InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

  [[noreturn]] void Fail(int rc) {
    const std::string what = std::string("sqlite: ") + sqlite3_errmsg(db_);
    if ((rc & 0xff) == SQLITE_CONSTRAINT) throw ConstraintViolation(what);
    throw StoreUnavailable(what);
  }

 private:
  sqlite3_stmt* Prepared(const Statement& s) {
    auto it = cache_.find(&s);
    if (it != cache_.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    const std::string sql = Translate(s.sql);
    const int rc =
        sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
    cache_.emplace(&s, st);
    return st;
  }

  sqlite3* db_;
  std::unordered_map<const Statement*, sqlite3_stmt*> cache_;
};

SqliteDatabase::SqliteDatabase(std::string path, Sync sync) : path_(std::move(path)), sync_(sync) {
  writer_ = Open(false);
  writer_->Execute("PRAGMA journal_mode=WAL");
  writer_->Execute("PRAGMA wal_autocheckpoint=0");
  std::shared_ptr<Conn> copier = Open(false);
  checkpointer_ = std::thread([this, copier] {
    std::unique_lock<std::mutex> lock(checkpointMutex_);
    while (!checkpointWake_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; })) {
      lock.unlock();
      try {
        // Copies what no reader still needs; never waits for the writer or the readers.
        copier->Execute("PRAGMA wal_checkpoint(PASSIVE)");
      } catch (const StoreUnavailable&) {
        // busy or failing now: the log keeps everything until the next try
      }
      lock.lock();
    }
  });
}

SqliteDatabase::~SqliteDatabase() {
  {
    std::lock_guard<std::mutex> lock(checkpointMutex_);
    stopping_ = true;
  }
  checkpointWake_.notify_all();
  checkpointer_.join();
}

std::unique_ptr<SqliteDatabase::Conn> SqliteDatabase::Open(bool readOnly) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | (readOnly ? 0 : SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX |
                    SQLITE_OPEN_NOFOLLOW;
  const int rc = sqlite3_open_v2(path_.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string what =
        "sqlite: cannot open " + path_ + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    throw StoreUnavailable(what);
  }
  auto conn = std::make_unique<Conn>(db);
  // Another process writing the same file holds its lock for one short transaction.
  sqlite3_busy_timeout(db, 5000);
  conn->Execute(sync_ == Sync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
  conn->Execute("PRAGMA foreign_keys=ON");
  // A read connection still writes the log's shared index, so it opens read-write, but refuses writes.
  if (readOnly) conn->Execute("PRAGMA query_only=1");
  return conn;
}

struct SqliteDatabase::Queued {
  const std::function<void(Connection&)>* fn;
  std::exception_ptr error;  // what the write threw, or why its group did not commit
  bool done = false;
};

void SqliteDatabase::Write(const std::function<void(Connection&)>& fn) {
  Queued mine{&fn, nullptr};
  groups_.Run(mine, [this](const std::vector<Queued*>& group) { Commit(group); });
  if (mine.error) std::rethrow_exception(mine.error);
}

// Runs the group in one transaction, each write of several in a savepoint of its own, and commits it.
void SqliteDatabase::Commit(const std::vector<Queued*>& group) {
  Conn& c = *writer_;
  const bool alone = group.size() == 1;
  auto rollback = [&] {
    try {
      if (c.InTransaction()) c.Execute("ROLLBACK");
    } catch (const StoreUnavailable&) {
    }
  };
  // The writes that ran in the transaction and wait for its commit.
  std::vector<Queued*> ran;
  auto lost = [&](std::exception_ptr why) {
    for (Queued* q : ran) q->error = why;
    ran.clear();
  };
  size_t next = 0;
  while (next < group.size()) {
    try {
      c.Execute("BEGIN IMMEDIATE");
    } catch (...) {
      for (; next < group.size(); ++next) group[next]->error = std::current_exception();
      return;
    }
    for (; next < group.size(); ++next) {
      Queued* q = group[next];
      try {
        if (!alone) c.Execute("SAVEPOINT write");
        (*q->fn)(c);
        if (!alone) c.Execute("RELEASE write");
        ran.push_back(q);
      } catch (...) {
        q->error = std::current_exception();
        if (alone) {
          ++next;
          break;
        }
        if (c.InTransaction()) {
          try {
            c.Execute("ROLLBACK TO write");
            c.Execute("RELEASE write");
            continue;
          } catch (const StoreUnavailable&) {
          }
        }
        // The transaction itself is gone: what ran in it is not kept; the rest start a new one.
        rollback();
        lost(std::make_exception_ptr(StoreUnavailable("sqlite: the write's transaction was lost")));
        ++next;
        break;
      }
    }
    if (ran.empty()) {
      rollback();
      continue;
    }
    try {
      c.Execute("COMMIT");
      ran.clear();
    } catch (...) {
      rollback();
      lost(std::current_exception());
    }
  }
}

void SqliteDatabase::Read(const std::function<void(Connection&)>& fn) {
  std::unique_ptr<Conn> conn;
  {
    std::lock_guard<std::mutex> lock(poolMutex_);
    if (!readers_.empty()) {
      conn = std::move(readers_.back());
      readers_.pop_back();
    }
  }
  if (!conn) conn = Open(true);
  // One read transaction, so every statement of fn sees the same committed state.
  conn->Execute("BEGIN");
  try {
    fn(*conn);
    conn->Execute("COMMIT");
  } catch (...) {
    try {
      conn->Execute("ROLLBACK");
    } catch (const StoreUnavailable&) {
    }
    throw;
  }
  std::lock_guard<std::mutex> lock(poolMutex_);
  readers_.push_back(std::move(conn));
}

}  // namespace srv
