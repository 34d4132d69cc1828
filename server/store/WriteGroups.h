#pragma once
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace srv {

// Writes that queue while others commit go together. A thread whose write is queued and that finds a group
// slot free takes the oldest queued writes (at most `limit`, its own among them or not) and commits them as
// one group; it goes on until its own is done. The others wait for the commit that holds theirs. Each write
// is answered only once the group that held it has been committed (or has failed). `Write` has a
// `bool done`, false when queued, which is set under the queue's lock once its group has run.
template <class Write>
class WriteGroups {
 public:
  WriteGroups(int slots, size_t limit) : slots_(std::max(1, slots)), limit_(std::max<size_t>(1, limit)) {}

  // Queues `write` and returns once a group holding it was run by `commit(const std::vector<Write*>&)`.
  template <class Commit>
  void Run(Write& write, Commit&& commit) {
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.push_back(&write);
    while (!write.done) {
      if (committing_ >= slots_ || queue_.empty()) {
        finished_.wait(lock);
        continue;
      }
      ++committing_;
      const auto end = queue_.begin() + long(std::min(queue_.size(), limit_));
      const std::vector<Write*> group(queue_.begin(), end);
      queue_.erase(queue_.begin(), end);
      lock.unlock();
      commit(group);
      lock.lock();
      for (Write* w : group) w->done = true;
      --committing_;
      finished_.notify_all();
    }
  }

 private:
  const int slots_;
  const size_t limit_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::vector<Write*> queue_;  // writes waiting for a group
  int committing_ = 0;         // groups being committed now
};

}  // namespace srv
