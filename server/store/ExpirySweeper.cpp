/*
 * A background loop sleeps on a condition variable between sweeps; the destructor sets a flag
 * under the mutex, wakes the loop and joins it.
 */
#include "server/store/ExpirySweeper.h"

namespace srv {

ExpirySweeper::ExpirySweeper(Store& store, std::chrono::milliseconds interval, std::function<int64_t()> nowMs)
    : store_(store), interval_(interval), nowMs_(std::move(nowMs)), thread_([this] { Run(); }) {}

ExpirySweeper::~ExpirySweeper() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ExpirySweeper::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, interval_, [this] { return stopping_; })) {
    // Released during the sweep, so the destructor can set stopping_ without waiting for the
    // database.
    lock.unlock();
    try {
      store_.SweepExpired(nowMs_());
    } catch (const StoreUnavailable&) {
      // the database is away: the next interval tries again
    }
    lock.lock();
  }
}

}  // namespace srv
