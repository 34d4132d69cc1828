/*
 * Drain swaps the queue out under the lock and runs it unlocked.
 */
#include "engine/core/MainThreadQueue.h"

#include <utility>

namespace eng {

void MainThreadQueue::Post(std::function<void()> work) {
  if (!work) return;
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(work));
}

void MainThreadQueue::Drain() {
  {
    std::lock_guard lock(mutex_);
    running_.swap(queued_);
  }
  // With the mutex released, a call may itself Post without deadlock.
  for (auto& work : running_) work();
  running_.clear();
}

size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return queued_.size();
}

}  // namespace eng
