/*
 * Puts a thin SQLite VFS in front of the default one, forwarding calls to it while adding
 * test-controlled faults, a sync delay and sync counts. Registration finds the real layer and must
 * come before any file is opened through this one. Open then pairs our file record with the real
 * one and installs a method table, through which SQLite's later calls on the file arrive. The
 * switches are process-wide and atomic, so a test can set them while other threads use the
 * database.
 */
#include "tests/support/FaultyFiles.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace testsupport {

namespace {

std::atomic<FileFault> gFault{FileFault::None};
std::atomic<int> gSyncs{0};
std::atomic<int> gSyncDelayMs{0};
// One counter per thread, so a test can show that a given thread did not sync.
thread_local int tSyncs = 0;
sqlite3_vfs* gReal = nullptr;

// Our file record, followed in the same allocation by the real layer's.
struct FaultyFile {
  // Must stay the first member: SQLite knows the record only as a sqlite3_file, and the casts rely
  // on both having the same address.
  sqlite3_file base;
  // One whole record past this one is where the real layer's part begins.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

FaultyFile* Of(sqlite3_file* f) {
  return reinterpret_cast<FaultyFile*>(f);
}
sqlite3_file* Real(sqlite3_file* f) {
  return Of(f)->real();
}

int Close(sqlite3_file* f) {
  return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
  return Real(f)->pMethods->xRead(Real(f), buf, n, at);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  // Refused before the real file is touched, so overwriting existing bytes fails as well, not only
  // growth.
  if (gFault == FileFault::DiskFull) return SQLITE_FULL;
  return Real(f)->pMethods->xWrite(Real(f), buf, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (gFault == FileFault::DiskFull) return SQLITE_FULL;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  // Counted before the result is known, so a sync that fails counts too.
  ++gSyncs;
  ++tSyncs;
  // Read once, so the value tested is the value slept. The wait comes on top of the real sync's
  // own time.
  if (const int delay = gSyncDelayMs; delay > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
  return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
  return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  // Asked of the real layer, SQLITE_FCNTL_VFSNAME would name it; the rest pass through.
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
  return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
  Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), at, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  return Real(f)->pMethods->xUnfetch(Real(f), at, p);
}

// Builds the method table for one interface version. SQLite looks at iVersion before it uses the
// shared-memory methods (2 and up) or the memory-mapping ones (3 and up), so those stay null in a
// lower table.
sqlite3_io_methods MethodsFor(int version) {
  sqlite3_io_methods m{};
  m.iVersion = version;
  m.xClose = Close;
  m.xRead = Read;
  m.xWrite = Write;
  m.xTruncate = Truncate;
  m.xSync = Sync;
  m.xFileSize = FileSize;
  m.xLock = Lock;
  m.xUnlock = Unlock;
  m.xCheckReservedLock = CheckReservedLock;
  m.xFileControl = FileControl;
  m.xSectorSize = SectorSize;
  m.xDeviceCharacteristics = DeviceCharacteristics;
  if (version >= 2) {
    m.xShmMap = ShmMap;
    m.xShmLock = ShmLock;
    m.xShmBarrier = ShmBarrier;
    m.xShmUnmap = ShmUnmap;
  }
  if (version >= 3) {
    m.xFetch = Fetch;
    m.xUnfetch = Unfetch;
  }
  return m;
}

// Indexed by version, with slot 0 filled as version 1. Open files keep pointers into this array,
// so it has to last as long as they do.
const sqlite3_io_methods kMethods[4] = {MethodsFor(1), MethodsFor(1), MethodsFor(2), MethodsFor(3)};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  // SQLite closes a file after a failed open only if its methods are set, so they must be null
  // before any early return.
  file->pMethods = nullptr;
  const FileFault fault = gFault;
  // Only opens for writing can fail here; a read-only open passes under each of the faults.
  if (flags & SQLITE_OPEN_READWRITE) {
    if (fault == FileFault::ReadOnly) return SQLITE_CANTOPEN;
    if (fault == FileFault::IoErrorOnOpen) return SQLITE_IOERR;
    if (fault == FileFault::PermissionDenied) {
      errno = EACCES;  // what the real layer's GetLastError reports
      return SQLITE_IOERR;
    }
  }
  FaultyFile* ours = Of(file);
  // The real layer gets its own VFS pointer and its own part of the record, as it would if called
  // directly.
  int rc = gReal->xOpen(gReal, name, ours->real(), flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  const sqlite3_io_methods* real = ours->real()->pMethods;
  // Offers no more than the real file does: version 2 gives the table without memory mapping, and
  // anything above 3 is held at 3.
  if (real) file->pMethods = &kMethods[real->iVersion > 3 ? 3 : real->iVersion];
  return rc;
}

// Like the calls below, passes the real VFS and not ours, since that layer may read its own fields
// through the pointer.
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  return gReal->xDelete(gReal, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return gReal->xAccess(gReal, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return gReal->xFullPathname(gReal, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
  return gReal->xDlOpen(gReal, name);
}
void DlError(sqlite3_vfs*, int n, char* out) {
  gReal->xDlError(gReal, n, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return gReal->xDlSym(gReal, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
  gReal->xDlClose(gReal, handle);
}
int Randomness(sqlite3_vfs*, int n, char* out) {
  return gReal->xRandomness(gReal, n, out);
}
int Sleep(sqlite3_vfs*, int micro) {
  return gReal->xSleep(gReal, micro);
}
int CurrentTime(sqlite3_vfs*, double* out) {
  return gReal->xCurrentTime(gReal, out);
}
int GetLastError(sqlite3_vfs*, int n, char* out) {
  return gReal->xGetLastError(gReal, n, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return gReal->xCurrentTimeInt64(gReal, out);
}

sqlite3_vfs* Register() {
  gReal = sqlite3_vfs_find(nullptr);
  // Static because SQLite keeps the pointer after registration.
  static sqlite3_vfs vfs{};
  // Version 2 is what adds xCurrentTimeInt64; the system-call methods of version 3 are not
  // offered.
  vfs.iVersion = 2;
  // SQLite sets aside this many bytes per file, so it must cover both records. If ours took 8
  // bytes and the real one 120, it would be 128, with the real record starting at byte 8.
  vfs.szOsFile = int(sizeof(FaultyFile)) + gReal->szOsFile;
  vfs.mxPathname = gReal->mxPathname;
  vfs.zName = "norrik-faulty-files";
  vfs.xOpen = Open;
  vfs.xDelete = Delete;
  vfs.xAccess = Access;
  vfs.xFullPathname = FullPathname;
  vfs.xDlOpen = DlOpen;
  vfs.xDlError = DlError;
  vfs.xDlSym = DlSym;
  vfs.xDlClose = DlClose;
  vfs.xRandomness = Randomness;
  vfs.xSleep = Sleep;
  vfs.xCurrentTime = CurrentTime;
  vfs.xGetLastError = GetLastError;
  vfs.xCurrentTimeInt64 = CurrentTimeInt64;
  // The 0 keeps the system's layer as the default, so only connections that ask for this one by
  // name go through it.
  sqlite3_vfs_register(&vfs, 0);
  return &vfs;
}

}  // namespace

const char* FaultyFilesName() {
  // A local static is initialised once even when several threads call together, so the layer is
  // registered a single time.
  static sqlite3_vfs* vfs = Register();
  return vfs->zName;
}

// Holds for all threads until changed. Files already open feel a full disk at their next write,
// but the faults on opening affect only later opens.
void SetFileFault(FileFault fault) {
  gFault = fault;
}

// A sync already waiting keeps the delay it started with.
void SetSyncDelayMilliseconds(int milliseconds) {
  gSyncDelayMs = milliseconds;
}

// The count only grows, so compare the values before and after the step under test.
int SyncsOnThisThread() {
  return tSyncs;
}

int SyncsInAll() {
  return gSyncs;
}

}  // namespace testsupport
