#include "platform/SqliteStore.h"

#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/io/MemoryStore.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

// Values of the `type` column. Rows of any other type (a newer build's) read as the fallback and are left
// out of Entries.
constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;
constexpr int kTypeString = 3;

constexpr const char* kFileName = "prefs.sqlite3";
constexpr const char* kNotKept = "; preferences will not be kept this session";

// Puts a statement back for reuse and drops its bound values, whichever way the caller leaves.
class ResetOnExit {
 public:
  explicit ResetOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~ResetOnExit() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

void Say(const SqliteStore::LogFn& log, const std::string& line) {
  if (log) log(line);
}

// Integrity reports span lines; the log wants one.
std::string OneLine(std::string text) {
  for (std::string::size_type at = 0; (at = text.find('\n', at)) != std::string::npos;)
    text.replace(at, 1, "; ");
  return text;
}

int BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// The value of a row whose columns from `first` on are type, ivalue, fvalue, svalue.
std::optional<eng::KeyValueStore::Value> DecodeValue(sqlite3_stmt* stmt, int first) {
  switch (sqlite3_column_int(stmt, first)) {
    case kTypeInt: {
      sqlite3_int64 value = sqlite3_column_int64(stmt, first + 1);
      if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
      return static_cast<int>(value);
    }
    case kTypeFloat:
      return std::bit_cast<float>(static_cast<std::uint32_t>(sqlite3_column_int64(stmt, first + 1)));
    case kTypeString: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, first + 3));
      int bytes = sqlite3_column_bytes(stmt, first + 3);
      return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
    }
    default:
      return std::nullopt;
  }
}

// A free name beside `path` for the unreadable file.
std::string AsidePath(const std::string& path) {
  std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string candidate = base;
  std::error_code ec;
  for (int n = 2; fs::exists(candidate, ec) || fs::exists(candidate + "-wal", ec); ++n)
    candidate = base + "-" + std::to_string(n);
  return candidate;
}

// Moves the file and its WAL/shared-memory companions; a WAL left behind would be replayed into the fresh
// store, so its move failing fails the whole step.
bool MoveAside(const std::string& path, const std::string& aside, std::string& error) {
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string from = path + suffix;
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, aside + suffix, ec);
    if (ec && !fs::remove(from, ec)) {
      error = "could not move " + from;
      return false;
    }
  }
  return true;
}

}  // namespace

void SqliteStore::DbCloser::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

void SqliteStore::StmtFinalizer::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}

SqliteStore::SqliteStore(std::string path, LogFn log) : path_(std::move(path)), log_(std::move(log)) {}

SqliteStore::~SqliteStore() = default;

std::unique_ptr<eng::KeyValueStore> SqliteStore::Open(const std::string& dir, LogFn log) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    Say(log, "Preferences store folder " + dir + " could not be created (" + ec.message() + ")" + kNotKept);
    return eng::MakeMemoryStore();
  }
  const std::string path = (fs::path(dir) / kFileName).string();

  OpenError error;
  if (auto store = TryOpen(path, log, error)) return store;

  // Busy means another process holds the file, which says nothing about its contents.
  bool busy = error.code == SQLITE_BUSY || error.code == SQLITE_LOCKED;
  if (busy || !fs::exists(path, ec)) {
    Say(log, "Preferences store " + path + " could not be opened (" + error.message + ")" + kNotKept);
    return eng::MakeMemoryStore();
  }

  const std::string aside = AsidePath(path);
  std::string moveError;
  if (!MoveAside(path, aside, moveError)) {
    Say(log, "Preferences store " + path + " was unreadable (" + error.message +
                 ") and could not be moved aside (" + moveError + ")" + kNotKept);
    return eng::MakeMemoryStore();
  }

  OpenError freshError;
  if (auto store = TryOpen(path, log, freshError)) {
    Say(log, "Preferences store " + path + " was unreadable (" + error.message + "); moved aside to " +
                 aside + " and started a fresh store");
    return store;
  }
  Say(log, "Preferences store " + path + " was unreadable (" + error.message + "); moved aside to " + aside +
               ", but a fresh store could not be opened (" + freshError.message + ")" + kNotKept);
  return eng::MakeMemoryStore();
}

std::unique_ptr<SqliteStore> SqliteStore::TryOpen(const std::string& path, const LogFn& log,
                                                  OpenError& error) {
  std::unique_ptr<SqliteStore> store(new SqliteStore(path, log));
  auto fail = [&](int code, std::string message) {
    error = {code, OneLine(std::move(message))};
    return nullptr;
  };

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  store->db_.reset(raw);
  if (rc != SQLITE_OK) return fail(rc, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  sqlite3* db = raw;
  sqlite3_busy_timeout(db, 2000);
  // Until the file proves readable, closing must leave its WAL exactly as found (SQLite would otherwise
  // checkpoint it into the damaged file or delete it), so it can be moved aside with the file.
  auto keepWalOnClose = [db](int keep) {
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, keep, nullptr);
  };
  keepWalOnClose(1);

  // Runs one statement to the end; the first column of its first row goes to `firstRow`.
  auto run = [db](const char* sql, std::string* firstRow) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    StmtPtr stmt(raw);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      if (firstRow && firstRow->empty()) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        *firstRow = text ? text : "";
      }
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  };

  // Reading the journal mode is the first touch of the file, so a non-database fails here.
  std::string mode;
  if ((rc = run("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
  // WAL with synchronous=NORMAL: a commit is in the log file before the call returns, so it survives the
  // process being killed at any point; only a power cut may lose the last commits, and the per-frame
  // best-distance writes stay cheap.
  if ((rc = run("PRAGMA synchronous=NORMAL", nullptr)) != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
  std::string check;
  if ((rc = run("PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
  if (check != "ok") return fail(SQLITE_CORRUPT, check);
  rc =
      run("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ivalue "
          "INTEGER, "
          "fvalue REAL, svalue TEXT)",
          nullptr);
  if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));

  struct Prepared {
    StmtPtr& target;
    const char* sql;
  };
  for (const Prepared& p : {
           Prepared{store->select_, "SELECT type, ivalue, fvalue, svalue FROM prefs WHERE key = ?1"},
           Prepared{
               store->upsert_,
               "INSERT OR REPLACE INTO prefs(key, type, ivalue, fvalue, svalue) VALUES(?1, ?2, ?3, ?4, ?5)"},
           Prepared{store->delete_, "DELETE FROM prefs WHERE key = ?1"},
           Prepared{store->deleteAll_, "DELETE FROM prefs"},
           Prepared{store->selectAll_, "SELECT key, type, ivalue, fvalue, svalue FROM prefs ORDER BY key"},
       }) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v3(db, p.sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    p.target.reset(stmt);
    // A table of another shape (not ours) fails here.
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
  }
  keepWalOnClose(0);
  return store;
}

void SqliteStore::LogError(const std::string& what) const {
  Say(log_, "Preferences store " + path_ + " could not " + what + " (" + sqlite3_errmsg(db_.get()) + ")");
}

bool SqliteStore::HasKey(const std::string& key) const {
  sqlite3_stmt* stmt = select_.get();
  ResetOnExit reset(stmt);
  if (BindText(stmt, 1, key) != SQLITE_OK) return false;
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) LogError("read \"" + key + "\"");
  return false;
}

namespace {

// Reads `key` through the prepared single-row select; the fallback on absence, another type or failure.
template <typename T>
T ReadTyped(sqlite3_stmt* stmt, const std::string& key, const T& fallback,
            const std::function<void()>& onError) {
  ResetOnExit reset(stmt);
  if (BindText(stmt, 1, key) != SQLITE_OK) {
    onError();
    return fallback;
  }
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) onError();
    return fallback;
  }
  std::optional<eng::KeyValueStore::Value> value = DecodeValue(stmt, 0);
  const T* typed = value ? std::get_if<T>(&*value) : nullptr;
  return typed ? *typed : fallback;
}

}  // namespace

int SqliteStore::GetInt(const std::string& key, int fallback) const {
  return ReadTyped(select_.get(), key, fallback, [&] { LogError("read \"" + key + "\""); });
}

float SqliteStore::GetFloat(const std::string& key, float fallback) const {
  return ReadTyped(select_.get(), key, fallback, [&] { LogError("read \"" + key + "\""); });
}

std::string SqliteStore::GetString(const std::string& key, const std::string& fallback) const {
  return ReadTyped(select_.get(), key, fallback, [&] { LogError("read \"" + key + "\""); });
}

void SqliteStore::Write(const std::string& key, int type,
                        const std::function<int(sqlite3_stmt*)>& bindValue) {
  sqlite3_stmt* stmt = upsert_.get();
  ResetOnExit reset(stmt);
  // Columns of the other types stay NULL. A failed bind (a string past SQLite's size limit) would leave its
  // column NULL too, so it is reported and the old value kept rather than stored as something else.
  if (BindText(stmt, 1, key) != SQLITE_OK || sqlite3_bind_int(stmt, 2, type) != SQLITE_OK ||
      bindValue(stmt) != SQLITE_OK) {
    LogError("save \"" + key + "\"");
    return;
  }
  Run(stmt, "save \"" + key + "\"");
}

void SqliteStore::SetInt(const std::string& key, int value) {
  Write(key, kTypeInt, [value](sqlite3_stmt* stmt) { return sqlite3_bind_int64(stmt, 3, value); });
}

void SqliteStore::SetFloat(const std::string& key, float value) {
  // SQLite turns -0 into 0 and NaN into NULL, so the float's bits are what is read back; the REAL column
  // is a copy for people inspecting the file.
  Write(key, kTypeFloat, [value](sqlite3_stmt* stmt) {
    int rc = sqlite3_bind_int64(stmt, 3, std::bit_cast<std::uint32_t>(value));
    return rc == SQLITE_OK ? sqlite3_bind_double(stmt, 4, value) : rc;
  });
}

void SqliteStore::SetString(const std::string& key, const std::string& value) {
  Write(key, kTypeString, [&value](sqlite3_stmt* stmt) { return BindText(stmt, 5, value); });
}

void SqliteStore::DeleteKey(const std::string& key) {
  sqlite3_stmt* stmt = delete_.get();
  ResetOnExit reset(stmt);
  if (BindText(stmt, 1, key) != SQLITE_OK) {
    LogError("delete \"" + key + "\"");
    return;
  }
  Run(stmt, "delete \"" + key + "\"");
}

void SqliteStore::DeleteAll() {
  ResetOnExit reset(deleteAll_.get());
  Run(deleteAll_.get(), "delete all entries");
}

void SqliteStore::Run(sqlite3_stmt* stmt, const std::string& what) {
  if (sqlite3_step(stmt) != SQLITE_DONE) LogError(what);
}

std::vector<eng::KeyValueStore::Entry> SqliteStore::Entries() const {
  std::vector<Entry> entries;
  sqlite3_stmt* stmt = selectAll_.get();
  ResetOnExit reset(stmt);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::string keyText =
        key ? std::string(key, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0))) : "";
    if (auto value = DecodeValue(stmt, 1)) entries.push_back({std::move(keyText), std::move(*value)});
  }
  if (rc != SQLITE_DONE) LogError("list its entries");
  return entries;
}

}  // namespace plat
