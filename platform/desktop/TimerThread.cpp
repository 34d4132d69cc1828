/*
 * A single worker loop takes callbacks from a time-ordered map that After fills under the same
 * mutex, running them one by one.
 */
#include "platform/desktop/TimerThread.h"

namespace plat {

TimerThread::TimerThread() {
  thread_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (due_.empty()) {
        wake_.wait(lock);
        continue;
      }
      const auto next = due_.begin()->first;
      if (Clock::now() < next) {
        // After's notify also ends this wait, so a newly added earlier call is picked up.
        wake_.wait_until(lock, next);
        continue;
      }
      std::function<void()> fn = std::move(due_.begin()->second);
      due_.erase(due_.begin());
      // Unlocked so fn can itself call After without deadlocking.
      lock.unlock();
      fn();
      lock.lock();
    }
  });
}

TimerThread::~TimerThread() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    due_.clear();
  }
  wake_.notify_all();
  // Waits for a call already running.
  thread_.join();
}

void TimerThread::After(double seconds, std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    due_.emplace(
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)),
        std::move(fn));
  }
  wake_.notify_all();
}

}  // namespace plat
