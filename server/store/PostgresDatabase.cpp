#include "server/store/PostgresDatabase.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <exception>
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
    std::vector<SqlRow> rows = Rows(r);
    PQclear(r);
    return rows;
  }

  // The statements in one transaction sent as one pipeline (BEGIN, each statement, COMMIT): one round
  // trip and one commit for all. True when committed, with each statement's rows in `rows`; false when
  // the database refused one of them (or the commit), so that nothing of the transaction was kept.
  bool RunTogether(const std::vector<std::pair<const Statement*, const std::vector<SqlValue>*>>& list,
                   std::vector<std::vector<SqlRow>>& rows) {
    std::vector<std::string> names;
    for (const auto& [s, params] : list) names.push_back(Prepared(*s));
    if (PQenterPipelineMode(pg_) != 1 ||
        PQsendQueryParams(pg_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
      Broken();
    for (size_t i = 0; i < list.size(); ++i) {
      const std::vector<SqlValue>& params = *list[i].second;
      std::vector<std::string> text(params.size());
      std::vector<const char*> values(params.size());
      for (size_t k = 0; k < params.size(); ++k)
        if (!IsNull(params[k])) {
          text[k] = AsText(params[k]);
          values[k] = text[k].c_str();
        }
      // libpq copies the parameters into its output buffer as the query is queued.
      if (PQsendQueryPrepared(pg_, names[i].c_str(), int(params.size()), values.data(), nullptr, nullptr,
                              0) != 1)
        Broken();
    }
    if (PQsendQueryParams(pg_, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) != 1 ||
        PQpipelineSync(pg_) != 1)
      Broken();
    // BEGIN, each statement and COMMIT: every result read, whatever came before, to reach the sync.
    std::vector<PGresult*> results;
    bool complete = true;
    for (size_t i = 0; i < list.size() + 2; ++i) {
      PGresult* r = NextResult();
      if (!r) complete = false;
      results.push_back(r);
    }
    PGresult* sync = complete ? PQgetResult(pg_) : nullptr;
    const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    PQclear(sync);
    bool ok = true;
    for (PGresult* r : results) {
      const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
      ok = ok && (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK);
    }
    if (ok) {
      rows.clear();
      for (size_t i = 0; i < list.size(); ++i) rows.push_back(Rows(results[i + 1]));
    }
    for (PGresult* r : results) PQclear(r);
    if (!synced || PQexitPipelineMode(pg_) != 1) Broken();
    // A refused statement leaves the transaction open and failed: it is rolled back here.
    if (!ok && PQtransactionStatus(pg_) != PQTRANS_IDLE) Execute("ROLLBACK");
    return ok;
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
  static std::vector<SqlRow> Rows(PGresult* r) {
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
    return rows;
  }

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

PostgresDatabase::PostgresDatabase(std::string url, int poolSize, int writeGroups)
    : url_(std::move(url)), poolSize_(poolSize), groups_(writeGroups, kGroupLimit) {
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
struct PostgresDatabase::Queued {
  const Statement* statement;
  const std::vector<SqlValue>* params;
  std::vector<SqlRow> rows;
  std::exception_ptr error;
  bool done = false;
};

std::vector<SqlRow> PostgresDatabase::WriteOne(const Statement& s, const std::vector<SqlValue>& params) {
  Queued mine{&s, &params, {}, nullptr};
  groups_.Run(mine, [this](const std::vector<Queued*>& group) { CommitGroup(group); });
  if (mine.error) std::rethrow_exception(mine.error);
  return std::move(mine.rows);
}

void PostgresDatabase::CommitGroup(const std::vector<Queued*>& group) {
  // One write alone, or each write of a group the database refused (nothing of it was kept): a
  // transaction of its own, with its own outcome.
  auto alone = [this](Queued* q) {
    try {
      Transaction([&](Connection& c) { q->rows = c.Run(*q->statement, *q->params); }, false);
    } catch (...) {
      q->error = std::current_exception();
    }
  };
  if (group.size() == 1) return alone(group.front());
  std::vector<std::pair<const Statement*, const std::vector<SqlValue>*>> list;
  for (const Queued* q : group) list.emplace_back(q->statement, q->params);
  std::vector<std::vector<SqlRow>> rows;
  bool committed = false;
  try {
    std::unique_ptr<Conn> c = Take();
    try {
      committed = c->RunTogether(list, rows);
    } catch (...) {
      Give(std::move(c));
      throw;
    }
    Give(std::move(c));
  } catch (...) {
    // No connection, or it was lost on the way: whether the commit happened is unknown, so every write
    // of the group answers that the store cannot answer (never that it was done).
    for (Queued* q : group) q->error = std::current_exception();
    return;
  }
  if (!committed) {
    for (Queued* q : group) alone(q);
    return;
  }
  for (size_t i = 0; i < group.size(); ++i) group[i]->rows = std::move(rows[i]);
}

}  // namespace srv
