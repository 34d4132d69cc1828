#include "server/store/PostgresDatabase.h"

#include <libpq-fe.h>

#include <chrono>
#include <unordered_map>

namespace srv {

namespace {
struct SerializationFailure : StoreUnavailable {
  using StoreUnavailable::StoreUnavailable;
};
}  // namespace

class PostgresDatabase::Conn : public Connection {
 public:
  explicit Conn(const std::string& url) : url_(url) { Connect(); }
  ~Conn() override {
    if (pg_) PQfinish(pg_);
  }

  bool Ok() const { return pg_ && PQstatus(pg_) == CONNECTION_OK; }

  void Connect() {
    if (pg_) PQfinish(pg_);
    prepared_.clear();
    beginPending_ = false;
    const char* keys[] = {"dbname", "connect_timeout", "application_name", nullptr};
    const char* values[] = {url_.c_str(), "3", "norrik-server", nullptr};
    pg_ = PQconnectdbParams(keys, values, 1);
    if (PQstatus(pg_) != CONNECTION_OK) {
      const std::string what = std::string("postgresql: cannot connect: ") + PQerrorMessage(pg_);
      PQfinish(pg_);
      pg_ = nullptr;
      throw StoreUnavailable(what);
    }
    // Commits wait for the log to reach the disk (the default; written out so no configuration weakens it).
    Execute("SET synchronous_commit = on");
  }

  std::vector<SqlRow> Run(const Statement& s, const std::vector<SqlValue>& params) override {
    const std::string& name = Prepared(s);
    std::vector<std::string> text(params.size());
    std::vector<const char*> values(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
      if (IsNull(params[i])) {
        values[i] = nullptr;
      } else {
        text[i] = AsText(params[i]);
        values[i] = text[i].c_str();
      }
    }
    PGresult* r = beginPending_ ? BeginAnd(name, int(params.size()), values.data())
                                : PQexecPrepared(pg_, name.c_str(), int(params.size()), values.data(),
                                                 nullptr, nullptr, 0);
    Check(r);
    std::vector<SqlRow> rows;
    const int n = PQntuples(r), cols = PQnfields(r);
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
      SqlRow row;
      row.reserve(size_t(cols));
      for (int c = 0; c < cols; ++c) {
        if (PQgetisnull(r, i, c))
          row.emplace_back(std::monostate{});
        else
          row.emplace_back(std::string(PQgetvalue(r, i, c), size_t(PQgetlength(r, i, c))));
      }
      rows.push_back(std::move(row));
    }
    PQclear(r);
    return rows;
  }

  void Execute(const std::string& sql) override {
    if (!pg_) throw StoreUnavailable("postgresql: not connected");
    if (beginPending_) {
      beginPending_ = false;
      Execute("BEGIN");
    }
    PGresult* r = PQexec(pg_, sql.c_str());
    Check(r);
    PQclear(r);
  }

  // A transaction begins with its first statement: BEGIN goes out in one pipeline with it, which saves a
  // round trip. A transaction that ran no statement has nothing to commit or roll back.
  void BeginLater() { beginPending_ = true; }
  bool Begun() {
    const bool begun = !beginPending_;
    beginPending_ = false;
    return begun;
  }
  void Prepare(const Statement& s) { Prepared(s); }

 private:
  // BEGIN and the prepared statement `name` in one pipeline; the statement's result (or BEGIN's when that
  // failed), to be checked by the caller.
  PGresult* BeginAnd(const std::string& name, int n, const char* const* values) {
    beginPending_ = false;
    if (PQenterPipelineMode(pg_) != 1 ||
        PQsendQueryParams(pg_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) != 1 ||
        PQsendQueryPrepared(pg_, name.c_str(), n, values, nullptr, nullptr, 0) != 1 ||
        PQpipelineSync(pg_) != 1)
      Broken();
    PGresult* begin = NextResult();
    PGresult* statement = NextResult();
    PGresult* sync = PQgetResult(pg_);
    const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    PQclear(sync);
    if (!synced || PQexitPipelineMode(pg_) != 1) {
      PQclear(begin);
      PQclear(statement);
      Broken();
    }
    if (PQresultStatus(begin) != PGRES_COMMAND_OK) {
      PQclear(statement);
      return begin;
    }
    PQclear(begin);
    return statement;
  }
  // One query's result in a pipeline, and the end of its results read past.
  PGresult* NextResult() {
    PGresult* r = PQgetResult(pg_);
    if (r)
      while (PGresult* more = PQgetResult(pg_)) PQclear(more);
    return r;
  }
  // The connection cannot go on (a pipeline left half read): closed, connected again when next taken.
  [[noreturn]] void Broken() {
    std::string what = "postgresql: connection lost: ";
    what += PQerrorMessage(pg_);
    PQfinish(pg_);
    pg_ = nullptr;
    throw StoreUnavailable(what);
  }

  const std::string& Prepared(const Statement& s) {
    if (!pg_) throw StoreUnavailable("postgresql: not connected");
    auto it = prepared_.find(&s);
    if (it != prepared_.end()) return it->second;
    std::string name = "s" + std::to_string(prepared_.size());
    PGresult* r = PQprepare(pg_, name.c_str(), s.sql, 0, nullptr);
    Check(r);
    PQclear(r);
    return prepared_.emplace(&s, std::move(name)).first->second;
  }

  void Check(PGresult* r) {
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return;
    const char* code = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const std::string state = code ? code : "";
    const std::string what =
        std::string("postgresql: ") + (r ? PQresultErrorMessage(r) : PQerrorMessage(pg_));
    if (r) PQclear(r);
    if (state.rfind("23", 0) == 0) throw ConstraintViolation(what);
    if (state == "40001" || state == "40P01") throw SerializationFailure(what);
    throw StoreUnavailable(what);
  }

  std::string url_;
  PGconn* pg_ = nullptr;
  bool beginPending_ = false;
  std::unordered_map<const Statement*, std::string> prepared_;
};

PostgresDatabase::PostgresDatabase(std::string url, int poolSize)
    : url_(std::move(url)), poolSize_(poolSize) {
  // The first connection proves the address and the credentials at start.
  Give(Take());
}

PostgresDatabase::~PostgresDatabase() = default;

void PostgresDatabase::OpenAll(const std::vector<const Statement*>& prepare) {
  std::vector<std::unique_ptr<Conn>> taken;
  try {
    for (int i = 0; i < poolSize_; ++i) {
      taken.push_back(Take());
      for (const Statement* s : prepare) taken.back()->Prepare(*s);
    }
  } catch (const StoreUnavailable&) {
    for (auto& c : taken) Give(std::move(c));
    throw;
  }
  for (auto& c : taken) Give(std::move(c));
}

std::unique_ptr<PostgresDatabase::Conn> PostgresDatabase::Take() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!freed_.wait_for(lock, std::chrono::seconds(5),
                       [&] { return !idle_.empty() || outstanding_ < poolSize_; }))
    throw StoreUnavailable("postgresql: every pooled connection is busy");
  std::unique_ptr<Conn> c;
  if (!idle_.empty()) {
    c = std::move(idle_.back());
    idle_.pop_back();
  } else {
    ++outstanding_;
  }
  lock.unlock();
  try {
    if (!c)
      c = std::make_unique<Conn>(url_);
    else if (!c->Ok())
      c->Connect();
  } catch (...) {
    if (c) {
      Give(std::move(c));  // kept, broken: the next request connects it again
    } else {
      std::lock_guard<std::mutex> relock(mutex_);
      --outstanding_;
      freed_.notify_one();
    }
    throw;
  }
  return c;
}

void PostgresDatabase::Give(std::unique_ptr<Conn> c) {
  std::lock_guard<std::mutex> lock(mutex_);
  idle_.push_back(std::move(c));
  freed_.notify_one();
}

// Reads and single-statement writes run their statements on their own (each sees everything committed
// before it, and a write is committed by itself), which saves the two round trips of a transaction; other
// writes are one transaction.
void PostgresDatabase::Transaction(const std::function<void(Connection&)>& fn, bool ownTransaction) {
  for (int attempt = 0;; ++attempt) {
    std::unique_ptr<Conn> c = Take();
    try {
      if (ownTransaction) c->BeginLater();
      fn(*c);
      if (ownTransaction && c->Begun()) c->Execute("COMMIT");
      Give(std::move(c));
      return;
    } catch (const SerializationFailure&) {
      try {
        if (ownTransaction && c->Begun()) c->Execute("ROLLBACK");
      } catch (const StoreUnavailable&) {
      }
      Give(std::move(c));
      if (attempt >= 2) throw;
    } catch (...) {
      if (ownTransaction && c->Begun() && c->Ok()) {
        try {
          c->Execute("ROLLBACK");
        } catch (const StoreUnavailable&) {
        }
      }
      Give(std::move(c));
      throw;
    }
  }
}

void PostgresDatabase::Write(const std::function<void(Connection&)>& fn) {
  Transaction(fn, true);
}
void PostgresDatabase::Read(const std::function<void(Connection&)>& fn) {
  Transaction(fn, false);
}
std::vector<SqlRow> PostgresDatabase::WriteOne(const Statement& s, const std::vector<SqlValue>& params) {
  std::vector<SqlRow> rows;
  Transaction([&](Connection& c) { rows = c.Run(s, params); }, false);
  return rows;
}

}  // namespace srv
