#include "platform/desktop/WalCheckpointer.h"

#include <sqlite3.h>

#include <chrono>
#include <system_error>

namespace plat {

namespace {

// After a copy that left frames behind (the writer committed meanwhile), the next one waits this long, so a
// writer that never pauses does not have the disk synced back to back.
constexpr auto kRetryPause = std::chrono::milliseconds(20);
// A forced copy waits at most this long for the writer's commit in progress.
constexpr int kBusyMilliseconds = 2000;

}  // namespace

std::unique_ptr<WalCheckpointer> WalCheckpointer::Start(const std::string& path, const std::string& vfs,
                                                        Settings settings) {
  sqlite3* db = nullptr;
  // No CREATE: the writer has the file open already; a file gone since is not made again here.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                      vfs.empty() ? nullptr : vfs.c_str()) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  // This connection writes no transactions; its checkpoints sync the log before copying and the file after.
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  // It is never the one to copy the log back on closing: the writer, closed last, does that.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  try {
    return std::unique_ptr<WalCheckpointer>(new WalCheckpointer(db, settings));
  } catch (const std::system_error&) {  // no thread to be had
    sqlite3_close_v2(db);
    return nullptr;
  }
}

WalCheckpointer::WalCheckpointer(sqlite3* db, Settings settings)
    : db_(db), settings_(settings), thread_([this] { Run(); }) {}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  sqlite3_close_v2(db_);
}

void WalCheckpointer::Committed(int frames) {
  frames_.store(frames, std::memory_order_relaxed);
  if (frames < settings_.copyFrames || asked_.exchange(true, std::memory_order_acq_rel)) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wanted_ = true;
  }
  wake_.notify_one();
}

int WalCheckpointer::WalHook(void* context, sqlite3*, const char*, int frames) {
  static_cast<WalCheckpointer*>(context)->Committed(frames);
  return SQLITE_OK;
}

bool WalCheckpointer::WaitOutHeldCopy() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!holding_) return false;
  letGo_.wait(lock, [this] { return !holding_; });
  return true;
}

WalCheckpointer::Stats WalCheckpointer::stats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stats_;
}

void WalCheckpointer::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || wanted_; });
    if (stop_) return;
    wanted_ = false;
    // Commits from here on may ask again: they are what this copy will not see.
    asked_.store(false, std::memory_order_release);
    const bool force = frames_.load(std::memory_order_relaxed) >= settings_.forceFrames;
    holding_ = force;
    lock.unlock();
    int logFrames = 0, copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(
        db_, nullptr, force ? SQLITE_CHECKPOINT_RESTART : SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    lock.lock();
    if (holding_) {
      holding_ = false;
      letGo_.notify_all();
    }
    ++stats_.passes;
    stats_.forced += force;
    stats_.lastResult = rc;
    // Caught up only when the writer has not committed since: the log's length the copy reports is the one
    // it saw when it began.
    const bool caughtUp =
        rc == SQLITE_OK && copied == logFrames && copied >= frames_.load(std::memory_order_relaxed);
    stats_.caughtUp += caughtUp;
    stats_.lastCaughtUp = caughtUp;
    if (!caughtUp) {
      // Frames are left (or the copy failed: a full disk, the writer busy): another pass after a pause,
      // whether or not the writer commits again.
      wake_.wait_for(lock, kRetryPause, [this] { return stop_; });
      wanted_ = true;
    }
  }
}

}  // namespace plat
