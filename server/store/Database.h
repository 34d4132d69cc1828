#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace srv {

// One SQL text the server runs, prepared once per connection. Parameters are written $1, $2, ... in both
// stores; the SQLite side reads them as ?1, ?2, ... Statements are static objects: a connection keeps its
// prepared form by the statement's address.
struct Statement {
  const char* sql;
};

using SqlValue = std::variant<std::monostate, int64_t, std::string>;
using SqlRow = std::vector<SqlValue>;

// The store cannot answer now (file unwritable, database down, connection lost): the request gets 503 and
// nothing is reported as done.
struct StoreUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A unique or check constraint refused the write (a name already taken, a row another request inserted first).
struct ConstraintViolation : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Connection {
 public:
  virtual ~Connection() = default;
  virtual std::vector<SqlRow> Run(const Statement& s, const std::vector<SqlValue>& params) = 0;
  // Runs text that takes no parameters and returns nothing (migrations, transaction control).
  virtual void Execute(const std::string& sql) = 0;

  std::optional<SqlRow> One(const Statement& s, const std::vector<SqlValue>& params) {
    auto rows = Run(s, params);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
  }
};

// A database: connections handed out one at a time to the calling thread. A write transaction runs on the
// write side (serialised in SQLite, any pooled connection in PostgreSQL), a read on a read connection.
class Database {
 public:
  enum class Dialect { Sqlite, Postgres };
  virtual ~Database() = default;
  virtual Dialect dialect() const = 0;
  // Runs fn in one transaction: committed when fn returns, rolled back when it throws.
  virtual void Write(const std::function<void(Connection&)>& fn) = 0;
  // Runs fn on a connection that sees every write committed before each statement (SQLite: before fn).
  virtual void Read(const std::function<void(Connection&)>& fn) = 0;
  // Runs one statement as a transaction of its own and returns its rows. PostgreSQL runs it without the
  // round trips of BEGIN and COMMIT around it; it is as durable as any other write when this returns.
  virtual std::vector<SqlRow> WriteOne(const Statement& s, const std::vector<SqlValue>& params) {
    std::vector<SqlRow> rows;
    Write([&](Connection& c) { rows = c.Run(s, params); });
    return rows;
  }
  // Opens the connections a busy server will need, each with these statements prepared, so its first
  // requests wait for neither; throws StoreUnavailable when the database refuses one (those opened stay).
  // SQLite has nothing to open: its statements are prepared in microseconds as first used.
  virtual void OpenAll(const std::vector<const Statement*>& /*prepare*/) {}
  // True when a trivial query answers now.
  bool Healthy() {
    static const Statement ping{"SELECT 1"};
    try {
      bool ok = false;
      Read([&](Connection& c) { ok = !c.Run(ping, {}).empty(); });
      return ok;
    } catch (const StoreUnavailable&) {
      return false;
    }
  }
};

inline int64_t AsInt(const SqlValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return *i;
  if (const auto* s = std::get_if<std::string>(&v)) return std::stoll(*s);
  return 0;
}
inline std::string AsText(const SqlValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  return {};
}
inline bool IsNull(const SqlValue& v) {
  return std::holds_alternative<std::monostate>(v);
}

}  // namespace srv
