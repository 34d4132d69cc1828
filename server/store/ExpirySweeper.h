#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "server/store/Store.h"

namespace srv {

// Drops expired sessions and link codes on a thread of its own, once an interval, so no sign-in pays for
// it. Every server may run one: sweeps of one database by several servers only share the work. A sweep that
// finds the store unavailable waits for the next interval.
class ExpirySweeper {
 public:
  ExpirySweeper(Store& store, std::chrono::milliseconds interval, std::function<int64_t()> nowMs);
  ~ExpirySweeper();  // stops, finishing a sweep under way
  ExpirySweeper(const ExpirySweeper&) = delete;
  ExpirySweeper& operator=(const ExpirySweeper&) = delete;

 private:
  void Run();
  Store& store_;
  std::chrono::milliseconds interval_;
  std::function<int64_t()> nowMs_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace srv
