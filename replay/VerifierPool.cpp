/*
 * Hands queued replays to worker threads in order of arrival. mutex_ guards the queue and the
 * stopping flag, while verifying and reporting happen outside it, so a long replay holds up
 * neither Submit nor the other workers. A job reports through its callback if it has one,
 * otherwise through its promise.
 */
#include "replay/VerifierPool.h"

#include <algorithm>
#include <cmath>

namespace replay {

VerifierPool::VerifierPool(unsigned threads, size_t maxQueued, Limits limits)
    : maxQueued_(maxQueued), limits_(limits) {
  for (unsigned i = 0; i < std::max(1u, threads); ++i) threads_.emplace_back([this] { Work(); });
}

VerifierPool::~VerifierPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Destroying the queued promises breaks their futures; queued callbacks are dropped without
    // being called.
    jobs_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::optional<std::future<Verdict>> VerifierPool::Submit(std::vector<uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_ || jobs_.size() >= maxQueued_) return std::nullopt;
  jobs_.push_back(Job{std::move(bytes), {}, {}});
  std::future<Verdict> f = jobs_.back().verdict.get_future();
  wake_.notify_one();
  return f;
}

bool VerifierPool::Submit(std::vector<uint8_t> bytes, std::function<void(Verdict)> done) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_ || jobs_.size() >= maxQueued_) return false;
  jobs_.push_back(Job{std::move(bytes), {}, std::move(done)});
  wake_.notify_one();
  return true;
}

size_t VerifierPool::queued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size();
}

void VerifierPool::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (job.done) {
      Verdict v;
      try {
        v = Verify(job.bytes, limits_);
      } catch (const std::exception& e) {
        v = Verdict{};
        v.reason = std::string("the replay could not be played: ") + e.what();
      }
      // This call is outside the try, so the callback must not throw: an exception leaving the
      // thread ends the process.
      job.done(std::move(v));
      continue;
    }
    try {
      job.verdict.set_value(Verify(job.bytes, limits_));
    } catch (...) {
      job.verdict.set_exception(std::current_exception());
    }
  }
}

int64_t LeaderboardScore(const Digest& d) {
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. NaN is caught before the clamp,
  // because converting it to an integer is undefined.
  const double r = std::nearbyint(double(d.distance));
  if (std::isnan(r)) return 0;
  return int64_t(std::clamp(r, 0.0, double(INT32_MAX)));
}

}  // namespace replay
