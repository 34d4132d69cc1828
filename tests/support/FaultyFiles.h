#pragma once
// A SQLite file layer for tests that passes everything to the system's default one, except the faults a
// test switches on: a disk that is full, or files that may be read but not opened for writing.
namespace testsupport {

enum class FileFault {
  None,
  DiskFull,         // every write and growth of a file fails as on a full disk
  ReadOnly,         // opening a file for writing fails as without write permission
  IoErrorOnOpen,    // opening a file for writing fails with an I/O error
  PermissionDenied  // opening a file for writing fails as the system does without write permission (EACCES)
};

// The layer's name for SqliteStore::Options::vfs; registered on first use.
const char* FaultyFilesName();
void SetFileFault(FileFault fault);

// Every sync to the disk through the layer takes at least this long from now on (0: as long as the disk's):
// a slow disk, on whichever thread syncs.
void SetSyncDelayMilliseconds(int milliseconds);

// Syncs to the disk asked through the layer since the process started: by the calling thread, by all.
int SyncsOnThisThread();
int SyncsInAll();

// Switches a fault on for one scope.
class ScopedFileFault {
 public:
  explicit ScopedFileFault(FileFault fault) { SetFileFault(fault); }
  ~ScopedFileFault() { SetFileFault(FileFault::None); }
  ScopedFileFault(const ScopedFileFault&) = delete;
  ScopedFileFault& operator=(const ScopedFileFault&) = delete;
};

}  // namespace testsupport
