#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace plat {

// Copies a WAL-mode SQLite file's log back into the file on a thread of its own, over a connection of its
// own, so neither the copy nor its two syncs to the disk ever run on the thread that commits.
//
// The committing connection reports each commit (`Committed`, from its WAL hook); once the log holds
// `Settings::copyFrames` frames the thread copies what it can without holding the writer back. The log
// starts over from its beginning only once everything in it has been copied back with no commit in between,
// so while the writer commits without pause the copies keep trailing it and the log grows; each pass that
// does not catch up is followed by another after the next commit. Only when the log passes
// `Settings::forceFrames` does a pass hold the writer back until it has caught up (it waits for the copy's
// syncs), which keeps the log bounded. That pass may take longer than any busy timeout when the disk is slow:
// the writer's busy handler asks `WaitOutHeldCopy` and waits for it to end rather than failing the commit.
class WalCheckpointer {
 public:
  struct Settings {
    int copyFrames = 1000;    // log frames that start a copy
    int forceFrames = 16384;  // log frames past which a copy holds the writer back until the log starts over
  };
  struct Stats {
    int passes = 0;      // copies run
    int caughtUp = 0;    // copies that left nothing in the log uncopied
    int forced = 0;      // copies that held the writer back
    int lastResult = 0;  // SQLite's result code of the last copy
    bool lastCaughtUp = false;
  };

  // A second connection to `path` (a database already open in WAL mode) through the SQLite file layer
  // `vfs` (empty: the system's default), and its thread. Null when either cannot be had.
  static std::unique_ptr<WalCheckpointer> Start(const std::string& path, const std::string& vfs,
                                                Settings settings);
  static std::unique_ptr<WalCheckpointer> Start(const std::string& path, const std::string& vfs) {
    return Start(path, vfs, Settings{});
  }
  // Lets a running copy finish, then closes the connection.
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // The writer committed and its log now holds `frames` frames. Returns at once; takes a lock only when it
  // starts a copy, at most once per copy.
  void Committed(int frames);
  // For sqlite3_wal_hook: `context` is the checkpointer.
  static int WalHook(void* context, sqlite3* db, const char* schema, int frames);
  // For the writer's busy handler: while a copy that holds the writer back is running, waits until it has
  // let go and returns true (the writer tries again at once); false at once when none is running, as the
  // lock is then someone else's.
  bool WaitOutHeldCopy();

  Stats stats() const;

 private:
  WalCheckpointer(sqlite3* db, Settings settings);
  void Run();

  sqlite3* db_;
  const Settings settings_;
  std::atomic<int> frames_{0};
  std::atomic<bool> asked_{false};  // a copy is asked for and has not started yet
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool wanted_ = false;  // under mutex_: the thread has a copy to run
  bool stop_ = false;
  bool holding_ = false;  // under mutex_: a copy that holds the writer back is running
  std::condition_variable letGo_;
  Stats stats_;
  std::thread thread_;  // last: it starts once everything above is in place
};

}  // namespace plat
