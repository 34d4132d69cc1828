#include "platform/desktop/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace plat {

namespace fs = std::filesystem;

namespace {

// Values of the `type` column. Rows of any other type (a newer build's) are left in the file untouched and
// are not read.
constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;
constexpr int kTypeString = 3;

constexpr const char* kFileName = "prefs.sqlite3";
// Small pages: a commit appends one page to the WAL, and the best distance is committed every frame while
// it is being beaten, so the page is most of what a frame writes (a quarter of SQLite's default).
constexpr int kPageSize = 1024;
// A second game on the same folder waits this long for the lock before it is told the folder is in use, and
// a write this long for a lock held by anyone but the store's own checkpointer before it counts as failed.
constexpr int kBusyMilliseconds = 500;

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

// Integrity reports span lines; the log wants one.
std::string OneLine(std::string text) {
  for (std::string::size_type at = 0; (at = text.find('\n', at)) != std::string::npos;)
    text.replace(at, 1, "; ");
  return text;
}

// What went wrong with `db`'s last call that failed with `rc`. SQLite calls most failed system calls "disk I/O
// error" or "unable to open database file"; when the system refused the access itself (no permission, a
// read-only file system), that is what the log says.
std::string ErrorText(sqlite3* db, int rc) {
  switch (rc & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
      if (const int e = db ? sqlite3_system_errno(db) : 0; e == EACCES || e == EPERM || e == EROFS)
        return std::strerror(e);
      break;
    default:
      break;
  }
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// The bound text lives until the statement is reset, which every caller does before returning.
int BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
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

// Every readable row of an open database into `values`; SQLite's result code.
int ReadAll(sqlite3* db, std::map<std::string, eng::KeyValueStore::Value>& values) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, type, ivalue, fvalue, svalue FROM prefs", -1, &raw, nullptr);
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    std::string keyText = key ? std::string(key, static_cast<std::size_t>(sqlite3_column_bytes(raw, 0))) : "";
    if (auto value = DecodeValue(raw, 1)) values[std::move(keyText)] = std::move(*value);
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Runs one statement to the end; the first column of its first row goes to `firstRow`.
int RunSql(sqlite3* db, const char* sql, std::string* firstRow = nullptr) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    if (firstRow && firstRow->empty()) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
      *firstRow = text ? text : "";
    }
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A file: address for SQLite's URI form, with the characters it reads specially escaped.
std::string FileUri(const std::string& path) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20) {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    } else {
      uri += char(c);
    }
  }
  return uri;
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

bool IsCorrupt(int code) {
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

bool IsBusy(int code) {
  return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// Why the store must not open `path` or one of its companions: SQLite follows links and would write
// through one, and would block on a FIFO. Empty when each is missing or a regular file.
std::string NotAFile(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-journal", "-shm"}) {
    const std::string name = path + suffix;
    struct ::stat st {};
    if (::lstat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      return fs::path(name).filename().string() +
             (S_ISLNK(st.st_mode) ? " is a link" : " is not a regular file");
  }
  return {};
}

}  // namespace

void SqliteStore::DbCloser::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

void SqliteStore::StmtFinalizer::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}

SqliteStore::SqliteStore(std::string path, LogFn log, Options options)
    : path_(std::move(path)), log_(std::move(log)), options_(std::move(options)) {}

SqliteStore::~SqliteStore() {
  if (!FlushPending(true))
    Say("Preferences store " + path_ + " could not save " + std::to_string(dirty_.size() + clearPending_) +
        " changes before closing");
  Close();
  if (lockFd_ >= 0) ::close(lockFd_);  // the folder is free once the file is closed
}

bool SqliteStore::LockFolder() {
  if (lockFd_ >= 0) return true;
  const int fd = ::open(fs::path(path_).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // nothing to lock yet
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return errno != EWOULDBLOCK;
  }
  lockFd_ = fd;
  return true;
}

void SqliteStore::RetryWrites() {
  if (!failing_ && dirty_.empty() && !clearPending_) return;
  const Clock::time_point now = Clock::now();
  if (now < nextRetry_) return;
  nextRetry_ =
      now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.retrySeconds));
  FlushPending(true);
}

void SqliteStore::Say(const std::string& line) const {
  if (log_) log_(line);
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& dir, LogFn log, const Options& options) {
  const std::string path = (fs::path(dir) / kFileName).string();
  std::unique_ptr<SqliteStore> store(new SqliteStore(path, std::move(log), options));
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    store->Say("Preferences store folder " + dir + " could not be created (" + ec.message() +
               "); progress is kept in memory until it can be written");
    store->failing_ = true;
    return store;
  }

  // The folder's lock comes first, whatever becomes of the file: two games on a folder that cannot be
  // written now would otherwise both run, and the second overwrite the first's progress once it can be.
  if (!store->LockFolder()) {
    store->Say("Preferences store " + path + " is in use by another game");
    return nullptr;
  }

  OpenError error;
  if (store->Connect(store->values_, error)) return store;
  if (IsBusy(error.code)) {
    store->Say("Preferences store " + path + " is in use by another game");
    return nullptr;
  }

  if (IsCorrupt(error.code) && fs::exists(path, ec)) {
    const std::string aside = AsidePath(path);
    std::string moveError;
    if (!MoveAside(path, aside, moveError)) {
      store->Say("Preferences store " + path + " was unreadable (" + error.message +
                 ") and could not be moved aside (" + moveError +
                 "); progress is kept in memory this launch");
      store->failing_ = true;
      return store;
    }
    OpenError freshError;
    if (store->Connect(store->values_, freshError)) {
      store->Say("Preferences store " + path + " was unreadable (" + error.message + "); moved aside to " +
                 aside + " and started a fresh store");
      return store;
    }
    store->Say("Preferences store " + path + " was unreadable (" + error.message + "); moved aside to " +
               aside + ", but a fresh store could not be opened (" + freshError.message +
               "); progress is kept in memory until it can be written");
    store->failing_ = true;
    store->nextConnect_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(options.retrySeconds));
    return store;
  }

  // Anything else (a full disk, no write permission) says nothing about the file's contents: it stays. A
  // link or a FIFO in its place is not read either.
  if (NotAFile(path).empty()) store->ReadWhatItCan();
  store->Say("Preferences store " + path + " could not be opened for writing (" + error.message + "); read " +
             std::to_string(store->values_.size()) +
             " values from it and running on a copy in memory until it can be written");
  store->failing_ = true;
  store->nextConnect_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(options.retrySeconds));
  return store;
}

bool SqliteStore::Connect(std::map<std::string, Value>& values, OpenError& error) {
  Close();

  if (const std::string why = NotAFile(path_); !why.empty()) {
    error = {SQLITE_CANTOPEN, why};
    return false;
  }
  sqlite3* raw = nullptr;
  int rc =
      sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, FileLayer().c_str());
  DbPtr db(raw);
  auto fail = [&](int code, std::string message) {
    error = {code & 0xff, OneLine(std::move(message))};
    return false;
  };
  if (rc != SQLITE_OK) return fail(rc, ErrorText(raw, rc));
  sqlite3_busy_handler(raw, &SqliteStore::OnBusy, this);
  // Until the file proves readable, closing must leave its WAL exactly as found (SQLite would otherwise
  // checkpoint it into the damaged file or delete it), so it can be moved aside with the file.
  auto keepWalOnClose = [raw](int keep) {
    sqlite3_file_control(raw, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, keep, nullptr);
  };
  keepWalOnClose(1);

  // Normal locking, not exclusive, so the checkpointer's connection shares the file. The file layer by
  // default is the system's for one process ("unix-excl"): it locks the file against other processes once,
  // keeps the WAL index in this process's memory (no -shm file) and takes no system lock per transaction.
  // Takes effect only on a file created now; an older file is converted below, once it proves readable.
  const std::string pageSize = "PRAGMA page_size=" + std::to_string(kPageSize);
  if ((rc = RunSql(raw, pageSize.c_str())) != SQLITE_OK) return fail(rc, ErrorText(raw, rc));
  // Reading the journal mode is the first touch of the file, so a non-database fails here.
  std::string mode;
  if ((rc = RunSql(raw, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc, ErrorText(raw, rc));
  // WAL with synchronous=NORMAL while the file is checked and rebuilt; see StartCheckpointer for what writes
  // use after.
  if ((rc = RunSql(raw, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, ErrorText(raw, rc));
  std::string check;
  if ((rc = RunSql(raw, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc, ErrorText(raw, rc));
  if (check != "ok") return fail(SQLITE_CORRUPT, check);
  rc = RunSql(raw,
              "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
              "ivalue INTEGER, fvalue REAL, svalue TEXT)");
  if (rc != SQLITE_OK) return fail(rc, ErrorText(raw, rc));

  std::map<std::string, Value> read;
  if ((rc = ReadAll(raw, read)) != SQLITE_OK) return fail(rc, ErrorText(raw, rc));
  keepWalOnClose(0);
  UsePageSize(raw);

  StmtPtr update, upsert, remove, removeAll;
  struct Prepared {
    StmtPtr& target;
    const char* sql;
  };
  for (const Prepared& p : {
           // Updating in place touches only the table's page, not the key index: half the pages a
           // replace would write to the WAL on every per-frame write.
           Prepared{update,
                    "UPDATE prefs SET type = ?2, ivalue = ?3, fvalue = ?4, svalue = ?5 WHERE key = ?1"},
           Prepared{
               upsert,
               "INSERT OR REPLACE INTO prefs(key, type, ivalue, fvalue, svalue) VALUES(?1, ?2, ?3, ?4, ?5)"},
           Prepared{remove, "DELETE FROM prefs WHERE key = ?1"},
           Prepared{removeAll, "DELETE FROM prefs"},
       }) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v3(raw, p.sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    p.target.reset(stmt);
    if (rc != SQLITE_OK) return fail(rc, ErrorText(raw, rc));
  }
  values = std::move(read);
  StartCheckpointer(raw);
  db_ = std::move(db);
  update_ = std::move(update);
  upsert_ = std::move(upsert);
  delete_ = std::move(remove);
  deleteAll_ = std::move(removeAll);
  return true;
}

int SqliteStore::OnBusy(void* context, int tries) {
  auto* store = static_cast<SqliteStore*>(context);
  const Clock::time_point now = Clock::now();
  if (tries == 0) store->busySince_ = now;
  // Our own checkpointer's held copy ends by itself, however slow the disk: waiting it out is never the
  // file being in use, and the time it took does not count against anyone else.
  if (store->checkpointer_ && store->checkpointer_->WaitOutHeldCopy()) {
    store->busySince_ = Clock::now();
    return 1;
  }
  if (now - store->busySince_ >= std::chrono::milliseconds(kBusyMilliseconds)) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 1;
}

std::string SqliteStore::FileLayer() const {
  return options_.vfs.empty() ? "unix-excl" : options_.vfs;
}

void SqliteStore::StartCheckpointer(sqlite3* db) {
  checkpointer_ = WalCheckpointer::Start(path_, FileLayer());
  if (!checkpointer_) return;  // SQLite copies the log back itself, in the committing call, syncs and all
  // A commit is in the log file before the call returns, so it survives the process being killed at any
  // point. This connection never syncs and never copies the log back: the checkpointer's connection does
  // both, syncing the log before it copies and the file after, so a power cut may lose the last commits but
  // never leaves the file damaged. (With synchronous=NORMAL here the first commit after the log starts over
  // would sync the log's header, on the frame.)
  if (RunSql(db, "PRAGMA synchronous=OFF") != SQLITE_OK) {
    checkpointer_.reset();
    return;
  }
  sqlite3_wal_hook(db, &WalCheckpointer::WalHook, checkpointer_.get());  // replaces SQLite's own copying
}

void SqliteStore::Close() {
  update_.reset();
  upsert_.reset();
  delete_.reset();
  deleteAll_.reset();
  if (db_) sqlite3_wal_hook(db_.get(), nullptr, nullptr);  // it points at the checkpointer
  checkpointer_.reset();
  // Closed last, this connection copies the log back and removes it, syncing as it goes.
  if (db_) RunSql(db_.get(), "PRAGMA synchronous=NORMAL");
  db_.reset();
}

void SqliteStore::UsePageSize(sqlite3* db) {
  std::string size;
  if (RunSql(db, "PRAGMA page_size", &size) != SQLITE_OK || size == std::to_string(kPageSize)) return;
  // The page size of a WAL file is fixed: the file is rebuilt once in rollback mode, which is as safe
  // against a kill as any commit (a rebuild cut short is rolled back at the next open), then goes back to WAL.
  std::string mode, failure;
  if (RunSql(db, "PRAGMA journal_mode=DELETE", &mode) != SQLITE_OK || mode != "delete")
    failure = mode.empty() ? sqlite3_errmsg(db) : "journal mode " + mode;
  else if (RunSql(db, "VACUUM") != SQLITE_OK)
    failure = sqlite3_errmsg(db);
  std::string wal;
  if (RunSql(db, "PRAGMA journal_mode=WAL", &wal) != SQLITE_OK || wal != "wal")
    failure += std::string(failure.empty() ? "" : "; ") +
               "back in WAL mode: " + (wal.empty() ? sqlite3_errmsg(db) : wal);
  if (!failure.empty())
    Say("Preferences store " + path_ + " keeps its page size of " + size + " bytes (" + OneLine(failure) +
        ")");
}

void SqliteStore::ReadWhatItCan() {
  const char* vfs = options_.vfs.empty() ? nullptr : options_.vfs.c_str();
  // Read-only first (sees the WAL too); then as an unchanging file, for when even that cannot set up its
  // shared state (a folder that cannot be written).
  for (const std::string& name : {path_, FileUri(path_) + "?immutable=1"}) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs);
    DbPtr db(raw);
    std::map<std::string, Value> read;
    if (rc == SQLITE_OK && ReadAll(raw, read) == SQLITE_OK) {
      values_ = std::move(read);
      return;
    }
  }
}

bool SqliteStore::Reconnect(bool force) {
  if (!force && Clock::now() < nextConnect_) return false;
  nextConnect_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(options_.retrySeconds));
  std::error_code ec;
  fs::create_directories(fs::path(path_).parent_path(), ec);
  // A folder created only now is locked now; one another game took meanwhile stays theirs.
  if (!ec && !LockFolder()) {
    if (!folderInUse_)
      Say("Preferences store " + path_ + " is in use by another game; progress stays in memory");
    folderInUse_ = true;
    return false;
  }
  std::map<std::string, Value> file;
  OpenError error;
  if (ec || !Connect(file, error)) return false;
  // The file is the truth for every key not changed since; memory for the changed ones.
  if (clearPending_) file.clear();
  for (const std::string& key : dirty_) {
    auto it = values_.find(key);
    if (it == values_.end())
      file.erase(key);
    else
      file[key] = it->second;
  }
  values_ = std::move(file);
  return true;
}

namespace {

// Binds key and value to a statement whose parameters are key, type, ivalue, fvalue, svalue.
int BindEntry(sqlite3_stmt* stmt, const std::string& key, const eng::KeyValueStore::Value& value) {
  int rc = BindText(stmt, 1, key);
  if (rc != SQLITE_OK) return rc;
  // Columns of the other types stay NULL.
  if (const int* i = std::get_if<int>(&value)) {
    rc = sqlite3_bind_int(stmt, 2, kTypeInt);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt, 3, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    // SQLite turns -0 into 0 and NaN into NULL, so the float's bits are what is read back; the REAL column
    // is a copy for people inspecting the file.
    rc = sqlite3_bind_int(stmt, 2, kTypeFloat);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt, 3, std::bit_cast<std::uint32_t>(*f));
    if (rc == SQLITE_OK) rc = sqlite3_bind_double(stmt, 4, *f);
  } else {
    rc = sqlite3_bind_int(stmt, 2, kTypeString);
    if (rc == SQLITE_OK) rc = BindText(stmt, 5, std::get<std::string>(value));
  }
  return rc;
}

}  // namespace

int SqliteStore::WriteKey(const std::string& key) {
  auto it = values_.find(key);
  int rc;
  if (it == values_.end()) {
    ResetOnExit reset(delete_.get());
    rc = BindText(delete_.get(), 1, key);
    return rc == SQLITE_OK ? sqlite3_step(delete_.get()) : rc;
  }
  {
    ResetOnExit reset(update_.get());
    rc = BindEntry(update_.get(), key, it->second);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(update_.get());
      if (rc == SQLITE_DONE && sqlite3_changes(db_.get()) > 0) return rc;
    }
  }
  if (rc == SQLITE_DONE) {  // a new key
    ResetOnExit reset(upsert_.get());
    rc = BindEntry(upsert_.get(), key, it->second);
    if (rc == SQLITE_OK) return sqlite3_step(upsert_.get());
  }
  if (rc == SQLITE_TOOBIG || rc == SQLITE_RANGE) {
    // No retry can store this one; it must not hold back the others.
    Say("Preferences store " + path_ + " could not save \"" + key + "\" (" + sqlite3_errstr(rc) +
        "); it is kept in memory this launch only");
    return SQLITE_DONE;
  }
  return rc;
}

void SqliteStore::ReportFailure(const std::string& what, const std::string& message) {
  if (failing_) return;
  failing_ = true;
  Say("Preferences store " + path_ + " could not " + what + " (" + message +
      "); progress is kept in memory and saved once the store can write again");
}

bool SqliteStore::FlushPending(bool force) {
  if (dirty_.empty() && !clearPending_) return true;
  if (!db_ && !Reconnect(force)) return false;
  sqlite3* db = db_.get();
  std::string failedWhat = "save its changes";
  int rc = RunSql(db, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK && clearPending_) {
    ResetOnExit reset(deleteAll_.get());
    if ((rc = sqlite3_step(deleteAll_.get())) == SQLITE_DONE) rc = SQLITE_OK;
  }
  for (auto it = dirty_.begin(); rc == SQLITE_OK && it != dirty_.end(); ++it) {
    if ((rc = WriteKey(*it)) == SQLITE_DONE) rc = SQLITE_OK;
    if (rc != SQLITE_OK) failedWhat = "save \"" + *it + "\"";
  }
  if (rc == SQLITE_OK) rc = RunSql(db, "COMMIT");
  if (rc != SQLITE_OK) {
    const std::string message = ErrorText(db, rc);
    if (!sqlite3_get_autocommit(db)) RunSql(db, "ROLLBACK");
    ReportFailure(failedWhat, message);
    return false;
  }
  dirty_.clear();
  clearPending_ = false;
  if (failing_) {
    failing_ = false;
    Say("Preferences store " + path_ + " writes again; everything kept in memory is saved");
  }
  return true;
}

bool SqliteStore::Flush() {
  return FlushPending(true) && !failing_;
}

void SqliteStore::Changed(const std::string& key) {
  // The common case, one write into a healthy file, commits on its own.
  if (db_ && !failing_ && dirty_.empty() && !clearPending_) {
    int rc = WriteKey(key);
    if (rc == SQLITE_DONE) return;
    dirty_.insert(key);
    ReportFailure("save \"" + key + "\"", ErrorText(db_.get(), rc));
    return;
  }
  dirty_.insert(key);
  FlushPending(false);
}

bool SqliteStore::HasKey(const std::string& key) const {
  return values_.contains(key);
}

namespace {

template <typename T>
T Typed(const std::map<std::string, eng::KeyValueStore::Value>& values, const std::string& key,
        const T& fallback) {
  auto it = values.find(key);
  if (it == values.end()) return fallback;
  const T* value = std::get_if<T>(&it->second);
  return value ? *value : fallback;
}

// Assigns in place, so rewriting a key of the same type allocates nothing.
template <typename T>
void Assign(std::map<std::string, eng::KeyValueStore::Value>& values, const std::string& key,
            const T& value) {
  auto it = values.find(key);
  if (it == values.end())
    values.emplace(key, value);
  else
    it->second = value;
}

// Whether `key` holds exactly `value`: a float by its bits, as the file keeps it (-0 is not 0, NaN is NaN).
template <typename T>
bool Holds(const std::map<std::string, eng::KeyValueStore::Value>& values, const std::string& key,
           const T& value) {
  auto it = values.find(key);
  if (it == values.end()) return false;
  const T* held = std::get_if<T>(&it->second);
  if constexpr (std::is_same_v<T, float>)
    return held && std::bit_cast<std::uint32_t>(*held) == std::bit_cast<std::uint32_t>(value);
  else
    return held && *held == value;
}

}  // namespace

bool SqliteStore::InFile(const std::string& key) const {
  return db_ && !failing_ && !clearPending_ && !dirty_.contains(key);
}

int SqliteStore::GetInt(const std::string& key, int fallback) const {
  return Typed(values_, key, fallback);
}

float SqliteStore::GetFloat(const std::string& key, float fallback) const {
  return Typed(values_, key, fallback);
}

std::string SqliteStore::GetString(const std::string& key, const std::string& fallback) const {
  return Typed(values_, key, fallback);
}

void SqliteStore::SetInt(const std::string& key, int value) {
  if (InFile(key) && Holds(values_, key, value)) return;  // the file has it already
  Assign(values_, key, value);
  Changed(key);
}

void SqliteStore::SetFloat(const std::string& key, float value) {
  if (InFile(key) && Holds(values_, key, value)) return;  // the file has it already
  Assign(values_, key, value);
  Changed(key);
}

void SqliteStore::SetString(const std::string& key, const std::string& value) {
  if (InFile(key) && Holds(values_, key, value)) return;  // the file has it already
  Assign(values_, key, value);
  Changed(key);
}

void SqliteStore::DeleteKey(const std::string& key) {
  if (!values_.erase(key) && !db_) return;
  Changed(key);
}

void SqliteStore::DeleteAll() {
  values_.clear();
  dirty_.clear();
  clearPending_ = true;
  FlushPending(false);
}

std::vector<eng::KeyValueStore::Entry> SqliteStore::Entries() const {
  std::vector<Entry> entries;
  entries.reserve(values_.size());
  for (const auto& [key, value] : values_) entries.push_back({key, value});
  return entries;
}

}  // namespace plat
