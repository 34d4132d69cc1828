/*
 * Wraps a registered SQLite VFS so that a log's frame header, once written, waits in memory and is
 * joined with the page that follows it. `Over` builds and registers the wrapper; SQLite then
 * enters through `Open`, which gives log files the methods in `kMethods` and leaves other files to
 * the VFS below. `Write` fills the held header, and `Flush` or the next adjoining write empties
 * it. The calls whose outcome depends on the file's contents or length flush first. The held state
 * has no lock of its own, so calls on one log file must not overlap.
 */
#include "platform/desktop/WalFrameVfs.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace plat {

namespace {

constexpr int kHeader = WalFrameVfs::kFrameHeaderBytes;
// A write this far into the log or beyond is a frame's: the log's own header fills the first 32 bytes.
constexpr sqlite3_int64 kFirstFrame = 32;
// Our own file-control operation: write what is held, nothing else.
constexpr int kFlushHeldOp = 0x4e52'4b01;

// A log file on the layer: the layer below's file follows this one in the memory SQLite gives.
struct FrameFile {
  // Must stay the first member: SQLite only knows the `sqlite3_file` at the start, and `Frames`
  // casts that pointer back to the whole struct.
  sqlite3_file base;
  sqlite3_file* real;
  sqlite3_int64 heldAt;  // where the held header goes; negative: none held
  unsigned char held[kHeader];
  unsigned char* joined;  // a header and its page, written together; malloc'd, grown to the largest frame
  int joinedBytes;
};

// Rounded up to a multiple of 8 so that the file placed after this struct starts aligned: 57 to 64
// bytes all give 64.
constexpr int kFileBytes = int((sizeof(FrameFile) + 7) / 8 * 8);

FrameFile* Frames(sqlite3_file* f) {
  return reinterpret_cast<FrameFile*>(f);
}

const sqlite3_io_methods* Below(FrameFile* f) {
  return f->real->pMethods;
}

// The position is cleared before the write, so a header goes down at most once. If that write
// fails, only this call returns the error; later flushes find nothing held and return SQLITE_OK.
int Flush(FrameFile* f) {
  if (f->heldAt < 0) return SQLITE_OK;
  const sqlite3_int64 at = f->heldAt;
  f->heldAt = -1;
  return Below(f)->xWrite(f->real, f->held, kHeader, at);
}

// The flush needs the file below still open, so it comes first. The file is closed and the buffer
// freed even when the flush fails, and the flush error then wins over the close result.
int Close(sqlite3_file* file) {
  FrameFile* f = Frames(file);
  const int flushed = Flush(f);
  const int rc = Below(f)->xClose(f->real);
  std::free(f->joined);
  f->joined = nullptr;
  return flushed != SQLITE_OK ? flushed : rc;
}

int Read(sqlite3_file* file, void* buf, int n, sqlite3_int64 at) {
  FrameFile* f = Frames(file);
  if (const int rc = Flush(f); rc != SQLITE_OK) return rc;
  return Below(f)->xRead(f->real, buf, n, at);
}

// A held header is reported as written, so an error in writing it shows up in a later call on the
// file.
int Write(sqlite3_file* file, const void* buf, int n, sqlite3_int64 at) {
  FrameFile* f = Frames(file);
  // With a header held for offset 32, a 4096-byte page at 56 (32 + 24) matches and goes out as one
  // write of 4120 bytes at 32. A write at any other offset falls through to the flush below.
  if (f->heldAt >= 0 && at == f->heldAt + kHeader && n > 0) {
    // The page after its header: both in one write.
    const int total = kHeader + n;
    if (total > f->joinedBytes) {
      auto* grown = static_cast<unsigned char*>(std::realloc(f->joined, size_t(total)));
      // A failed realloc leaves the old buffer valid and still owned by `joined`. The frame then
      // goes out as two writes, header first, and the page is not written if the header fails.
      if (!grown) return Flush(f) != SQLITE_OK ? SQLITE_IOERR_WRITE : Below(f)->xWrite(f->real, buf, n, at);
      f->joined = grown;
      f->joinedBytes = total;
    }
    std::memcpy(f->joined, f->held, kHeader);
    std::memcpy(f->joined + kHeader, buf, size_t(n));
    const sqlite3_int64 start = f->heldAt;
    f->heldAt = -1;
    return Below(f)->xWrite(f->real, f->joined, total, start);
  }
  // An older header must go down before this write, both to keep SQLite's order and because there
  // is room to hold only one.
  if (const int rc = Flush(f); rc != SQLITE_OK) return rc;
  if (n == kHeader && at >= kFirstFrame) {
    // Copied because `buf` belongs to the caller and need not outlive this call.
    std::memcpy(f->held, buf, kHeader);
    f->heldAt = at;
    return SQLITE_OK;
  }
  return Below(f)->xWrite(f->real, buf, n, at);
}

// Flushed before the cut: a header written afterwards could make the file longer again.
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  FrameFile* f = Frames(file);
  if (const int rc = Flush(f); rc != SQLITE_OK) return rc;
  return Below(f)->xTruncate(f->real, size);
}

// The held header has to be in the file before the sync, or the sync would not cover it.
int Sync(sqlite3_file* file, int flags) {
  FrameFile* f = Frames(file);
  if (const int rc = Flush(f); rc != SQLITE_OK) return rc;
  return Below(f)->xSync(f->real, flags);
}

// A held header may lie past the end of the file below: with 32 bytes there and a header held for
// 32, the size must read 56.
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  FrameFile* f = Frames(file);
  if (const int rc = Flush(f); rc != SQLITE_OK) return rc;
  return Below(f)->xFileSize(f->real, size);
}

int Lock(sqlite3_file* file, int level) {
  FrameFile* f = Frames(file);
  if (const int rc = Flush(f); rc != SQLITE_OK) return rc;
  return Below(f)->xLock(f->real, level);
}

int Unlock(sqlite3_file* file, int level) {
  FrameFile* f = Frames(file);
  if (const int rc = Flush(f); rc != SQLITE_OK) return rc;
  return Below(f)->xUnlock(f->real, level);
}

int CheckReservedLock(sqlite3_file* file, int* out) {
  FrameFile* f = Frames(file);
  return Below(f)->xCheckReservedLock(f->real, out);
}

int FileControl(sqlite3_file* file, int op, void* arg) {
  FrameFile* f = Frames(file);
  const int rc = Flush(f);
  // Answered here and not passed on, since the operation is this layer's own.
  if (op == kFlushHeldOp) return rc;
  if (rc != SQLITE_OK) return rc;
  return Below(f)->xFileControl(f->real, op, arg);
}

int SectorSize(sqlite3_file* file) {
  FrameFile* f = Frames(file);
  return Below(f)->xSectorSize(f->real);
}

int DeviceCharacteristics(sqlite3_file* file) {
  FrameFile* f = Frames(file);
  return Below(f)->xDeviceCharacteristics(f->real);
}

// `kMethods` declares version 3 whatever lies below, so the version below is checked before its
// shared-memory methods, which exist from version 2, are touched.
int ShmMap(sqlite3_file* file, int region, int bytes, int extend, void volatile** out) {
  FrameFile* f = Frames(file);
  return Below(f)->iVersion >= 2 ? Below(f)->xShmMap(f->real, region, bytes, extend, out) : SQLITE_IOERR;
}

int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
  FrameFile* f = Frames(file);
  return Below(f)->iVersion >= 2 ? Below(f)->xShmLock(f->real, offset, n, flags) : SQLITE_IOERR;
}

void ShmBarrier(sqlite3_file* file) {
  FrameFile* f = Frames(file);
  if (Below(f)->iVersion >= 2) Below(f)->xShmBarrier(f->real);
}

int ShmUnmap(sqlite3_file* file, int deleteFlag) {
  FrameFile* f = Frames(file);
  return Below(f)->iVersion >= 2 ? Below(f)->xShmUnmap(f->real, deleteFlag) : SQLITE_OK;
}

// SQLITE_OK with a null `out` tells SQLite that there is no mapping and that it should use `Read`;
// that is the answer when the file below is older than version 3.
int Fetch(sqlite3_file* file, sqlite3_int64 at, int n, void** out) {
  FrameFile* f = Frames(file);
  *out = nullptr;
  if (const int rc = Flush(f); rc != SQLITE_OK) return rc;
  return Below(f)->iVersion >= 3 ? Below(f)->xFetch(f->real, at, n, out) : SQLITE_OK;
}

int Unfetch(sqlite3_file* file, sqlite3_int64 at, void* p) {
  FrameFile* f = Frames(file);
  return Below(f)->iVersion >= 3 ? Below(f)->xUnfetch(f->real, at, p) : SQLITE_OK;
}

// The address of this table also marks a file as this layer's: `FlushHeld` compares against it
// before casting.
const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

sqlite3_vfs* Base(sqlite3_vfs* vfs) {
  return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

// SQLite allocates `szOsFile` bytes for `file`, which `Over` sets to hold a `FrameFile` and the
// file below after it.
int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  sqlite3_vfs* base = Base(vfs);
  // Everything but a log is the layer below's own file, made in place.
  if (!(flags & SQLITE_OPEN_WAL)) return base->xOpen(base, name, file, flags, outFlags);
  FrameFile* f = Frames(file);
  f->base.pMethods = nullptr;
  f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kFileBytes);
  f->heldAt = -1;
  f->joined = nullptr;
  f->joinedBytes = 0;
  // Zeroed so that the `pMethods` test after the open is meaningful even if the open below fails
  // without setting it.
  std::memset(f->real, 0, size_t(base->szOsFile));
  const int rc = base->xOpen(base, name, f->real, flags, outFlags);
  // Whatever the outcome, SQLite closes a file whose methods are set; ours close the one below.
  if (f->real->pMethods) f->base.pMethods = &kMethods;
  return rc;
}

// This and the calls after it pass the VFS below as the first argument, not ours, because its
// functions expect their own object.
int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  return Base(vfs)->xDelete(Base(vfs), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return Base(vfs)->xAccess(Base(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
  return Base(vfs)->xFullPathname(Base(vfs), name, n, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) {
  return Base(vfs)->xDlOpen(Base(vfs), name);
}
void DlError(sqlite3_vfs* vfs, int n, char* out) {
  Base(vfs)->xDlError(Base(vfs), n, out);
}
void (*DlSym(sqlite3_vfs* vfs, void* lib, const char* symbol))(void) {
  return Base(vfs)->xDlSym(Base(vfs), lib, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* lib) {
  Base(vfs)->xDlClose(Base(vfs), lib);
}
int Randomness(sqlite3_vfs* vfs, int n, char* out) {
  return Base(vfs)->xRandomness(Base(vfs), n, out);
}
int Sleep(sqlite3_vfs* vfs, int microseconds) {
  return Base(vfs)->xSleep(Base(vfs), microseconds);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
  return Base(vfs)->xCurrentTime(Base(vfs), out);
}
int GetLastError(sqlite3_vfs* vfs, int n, char* out) {
  return Base(vfs)->xGetLastError ? Base(vfs)->xGetLastError(Base(vfs), n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  if (Base(vfs)->iVersion >= 2 && Base(vfs)->xCurrentTimeInt64)
    return Base(vfs)->xCurrentTimeInt64(Base(vfs), out);
  // Older layers give only a Julian day as a fraction, turned here into milliseconds: 2440587.5
  // days becomes 210866760000000.
  double days = 0;
  const int rc = Base(vfs)->xCurrentTime(Base(vfs), &days);
  *out = sqlite3_int64(days * 86400000.0);
  return rc;
}

// One layer per layer below, made once and kept for the process (SQLite holds on to registered layers).
struct Layer {
  // `vfs.zName` points into this string, so a registered Layer must not move; the map holds it by
  // pointer for that reason.
  std::string name;
  sqlite3_vfs vfs{};
};

}  // namespace

std::string WalFrameVfs::Over(const std::string& base) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Layer>> layers;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = layers.find(base); it != layers.end()) return it->second->name;
  sqlite3_vfs* below = sqlite3_vfs_find(base.empty() ? nullptr : base.c_str());
  if (!below) return {};
  auto layer = std::make_unique<Layer>();
  layer->name = std::string("norrik-frames-") + below->zName;
  sqlite3_vfs& v = layer->vfs;
  // Version 2 is what makes SQLite look at `xCurrentTimeInt64`; the system-call methods of version
  // 3 are not provided.
  v.iVersion = 2;
  v.szOsFile = kFileBytes + below->szOsFile;
  v.mxPathname = below->mxPathname;
  v.zName = layer->name.c_str();
  v.pAppData = below;
  v.xOpen = Open;
  v.xDelete = Delete;
  v.xAccess = Access;
  v.xFullPathname = FullPathname;
  v.xDlOpen = DlOpen;
  v.xDlError = DlError;
  v.xDlSym = DlSym;
  v.xDlClose = DlClose;
  v.xRandomness = Randomness;
  v.xSleep = Sleep;
  v.xCurrentTime = CurrentTime;
  v.xGetLastError = GetLastError;
  v.xCurrentTimeInt64 = CurrentTimeInt64;
  // The 0 leaves the default VFS as it was, so a connection has to ask for this layer by name. On
  // failure nothing is cached, and a later call tries again.
  if (sqlite3_vfs_register(&v, 0) != SQLITE_OK) return {};
  // Copied before the move, which leaves `layer` null.
  const std::string name = layer->name;
  layers.emplace(base, std::move(layer));
  return name;
}

// SQLite hands back the rollback journal or the log, whichever is in use, and only for the "main"
// database. The overload below sorts out files that are not ours.
int WalFrameVfs::FlushHeld(sqlite3* db) {
  sqlite3_file* log = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK) return SQLITE_OK;
  return FlushHeld(log);
}

int WalFrameVfs::FlushHeld(sqlite3_file* log) {
  return log && log->pMethods == &kMethods ? Flush(Frames(log)) : SQLITE_OK;
}

}  // namespace plat
