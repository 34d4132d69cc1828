#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "replay/Verifier.h"

namespace replay {

// Verifies replays on worker threads, off the caller's (a server's request threads hand their replays here
// and wait for the verdict). The queue is bounded: a replay beyond it is turned away at once rather than
// waiting behind hundreds of others.
class VerifierPool {
 public:
  VerifierPool(unsigned threads, size_t maxQueued, Limits limits = {});
  ~VerifierPool();  // finishes the replays taken, drops the queued ones (their futures report broken promises)
  VerifierPool(const VerifierPool&) = delete;
  VerifierPool& operator=(const VerifierPool&) = delete;

  // The verdict to come; nothing when the queue is full.
  std::optional<std::future<Verdict>> Submit(std::vector<uint8_t> bytes);
  // The same with the verdict handed to `done` on the worker (a replay that throws is refused); false, and
  // `done` never called, when the queue is full.
  bool Submit(std::vector<uint8_t> bytes, std::function<void(Verdict)> done);
  size_t queued() const;

 private:
  struct Job {
    std::vector<uint8_t> bytes;
    std::promise<Verdict> verdict;
    std::function<void(Verdict)> done;  // instead of the promise when set
  };
  void Work();

  const size_t maxQueued_;
  const Limits limits_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The leaderboard score a run's digest stands for: its distance, whole, halves to even (as the game reports it).
int64_t LeaderboardScore(const Digest& d);

}  // namespace replay
