/*
 * Plays the part of an ad service with a queue of timed events and a clock that moves only when
 * Tick is called. Calls such as LoadAd, Show and CloseShowing change an ad's state under the
 * core's mutex and schedule the matching handler calls. The worker, or Tick itself when there is
 * none, takes out the events that are due and raises them with the mutex released. The network,
 * its worker and its ads share ownership of the core.
 */
#include "platform/shared/SimulatedAdNetwork.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace plat {

namespace {
// An ad goes Fresh, Loading, Loaded, Showing, Spent. FailedToLoad may go back to Loading, while
// nothing leads out of Spent, so another showing needs a new ad.
enum class AdState { Fresh, Loading, Loaded, FailedToLoad, Showing, Spent };
}

// Everything the worker and the main thread share, behind one mutex. Handlers are copied under the lock
// and called outside it, on the worker.
struct SimulatedAdNetwork::Core {
  // Held by shared pointer in the scheduled events too, so an event can still be raised after the
  // game has let go of its ad.
  struct Ad {
    AdState state = AdState::Fresh;
    eng::RewardedAd::Handlers handlers;
    double shownAt = 0;
  };
  struct Timed {
    double due;
    long order;  // events due at the same time are raised in the order scheduled
    std::function<void()> raise;
  };

  explicit Core(const Config& c) : config(c) {}

  // Locked: raise `fn` on the worker once the clock reaches `due`.
  void Schedule(double due, std::function<void()> fn) {
    timed.push_back({due, nextOrder++, std::move(fn)});
    wake.notify_all();
  }

  // Locked: takes the events due by now, in the order they are to be raised.
  std::vector<Timed> TakeDue() {
    std::vector<Timed> due;
    for (auto it = timed.begin(); it != timed.end();)
      if (it->due <= now) {
        due.push_back(std::move(*it));
        it = timed.erase(it);
      } else {
        ++it;
      }
    // std::sort does not keep equal elements in place, so the order number has to break ties.
    // Without it an Android reward and close, due at the same moment, could swap.
    std::sort(due.begin(), due.end(), [](const Timed& a, const Timed& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    return due;
  }

  // The worker: raises events as the clock the game hands in reaches them.
  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stop) {
      std::vector<Timed> due = TakeDue();
      // The queue is looked at again after each wake, so a spurious or needless wake only leads
      // back to waiting. Waiters on idle are told only once nothing due is left.
      if (due.empty()) {
        idle.notify_all();
        wake.wait(lock);
        continue;
      }
      // The batch has already left the queue, so this flag is what keeps Idle false until its
      // handlers have returned. Without it WaitIdle could come back too early.
      raising = true;
      // Handlers may call LoadAd or Show, which lock this same non-recursive mutex.
      lock.unlock();
      for (Timed& t : due) t.raise();
      lock.lock();
      raising = false;
    }
    idle.notify_all();
  }

  // Locked: nothing due is waiting or being raised.
  bool Idle() const {
    // A stopped worker raises nothing more, so waiting for it would not end.
    if (stop) return true;
    if (raising) return false;
    for (const Timed& t : timed)
      if (t.due <= now) return false;
    return true;
  }

  // Constant after construction, which is why platform() reads it without the lock.
  const Config config;
  mutable std::mutex mutex;
  std::condition_variable wake;
  mutable std::condition_variable idle;
  bool raising = false;
  std::vector<Timed> timed;
  long nextOrder = 0;
  double now = 0;
  bool stop = false;
  std::shared_ptr<Ad> showing;
};

namespace {

using Core = SimulatedAdNetwork::Core;

// Calls one handler (copied under the lock) with its arguments.
template <class F, class... A>
std::function<void()> Raise(const std::shared_ptr<Core::Ad>& ad, F eng::RewardedAd::Handlers::*which,
                            A... args) {
  // The arguments are copied into the closure because it may run many frames later. A handler that
  // was not set is skipped.
  return [ad, which, args...] {
    if (const F& fn = ad->handlers.*which) fn(args...);
  };
}

class SimulatedRewardedAd final : public eng::RewardedAd {
 public:
  explicit SimulatedRewardedAd(std::shared_ptr<Core> core)
      : core_(std::move(core)), ad_(std::make_shared<Core::Ad>()) {}

  void SetHandlers(Handlers handlers) override {
    std::lock_guard<std::mutex> lock(core_->mutex);
    ad_->handlers = std::move(handlers);
  }

  void LoadAd(const eng::AdRequest&) override {
    std::lock_guard<std::mutex> lock(core_->mutex);
    if (ad_->state != AdState::Fresh && ad_->state != AdState::FailedToLoad) return;  // one load per ad
    ad_->state = AdState::Loading;
    const bool fill = core_->config.fill != SimulatedAdNetwork::Fill::NoFill;
    auto ad = ad_;
    // A plain pointer, because the closure is stored inside the core: a shared one would make the
    // core keep itself alive.
    auto core = core_.get();
    // With the clock at 3.0 and a loadDelay of 1.0 the answer is due at 4.0 and is raised after
    // the first Tick that reaches it.
    core_->Schedule(core_->now + core_->config.loadDelay, [ad, core, fill] {
      {
        // The state changes before the handler runs, so IsLoaded is already true inside `loaded`.
        // The inner scope ends the lock first, since the handler may call back into the ad.
        std::lock_guard<std::mutex> relock(core->mutex);
        if (ad->state != AdState::Loading) return;
        ad->state = fill ? AdState::Loaded : AdState::FailedToLoad;
      }
      if (fill)
        Raise(ad, &Handlers::loaded)();
      else
        Raise(ad, &Handlers::failedToLoad, std::string("No fill"))();
    });
  }

  bool IsLoaded() const override {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return ad_->state == AdState::Loaded;
  }

  void Show() override {
    std::lock_guard<std::mutex> lock(core_->mutex);
    const double now = core_->now;
    // Refusals go through the queue as well, due at once, so no handler runs inside Show. The
    // state stays as it was: an ad refused because another is showing is still Loaded and can be
    // shown later.
    if (ad_->state != AdState::Loaded) {
      core_->Schedule(now, Raise(ad_, &Handlers::failedToShow, std::string("Ad is not loaded")));
      return;
    }
    if (core_->showing) {
      core_->Schedule(now, Raise(ad_, &Handlers::failedToShow, std::string("Another ad is showing")));
      return;
    }
    if (core_->config.fill == SimulatedAdNetwork::Fill::FailToShow) {
      ad_->state = AdState::Spent;
      core_->Schedule(now, Raise(ad_, &Handlers::failedToShow, std::string("The ad could not be shown")));
      return;
    }
    ad_->state = AdState::Showing;
    ad_->shownAt = now;
    core_->showing = ad_;
    core_->Schedule(now, Raise(ad_, &Handlers::opening));
  }

 private:
  std::shared_ptr<Core> core_;
  std::shared_ptr<Core::Ad> ad_;
};

}  // namespace

// `out` keeps its value when the text is not recognised.
bool SimulatedAdNetwork::ParseFill(const std::string& text, Fill& out) {
  if (text == "loaded")
    out = Fill::Loaded;
  else if (text == "no_fill")
    out = Fill::NoFill;
  else if (text == "fail_to_show")
    out = Fill::FailToShow;
  else
    return false;
  return true;
}

bool SimulatedAdNetwork::ParseOrder(const std::string& text, Platform& out) {
  if (text == "android")
    out = Platform::Android;
  else if (text == "ios")
    out = Platform::Ios;
  else
    return false;
  return true;
}

SimulatedAdNetwork::SimulatedAdNetwork(const Config& config) : core_(std::make_shared<Core>(config)) {
  if (config.worker) worker_ = std::thread([core = core_] { core->Run(); });
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
  {
    // The flag is set under the lock so the worker cannot miss it between its check and its wait.
    // A batch it has already taken is still raised, and the join waits for that.
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->stop = true;
    core_->timed.clear();
    core_->wake.notify_all();
  }
  if (worker_.joinable()) worker_.join();
}

std::shared_ptr<eng::RewardedAd> SimulatedAdNetwork::CreateRewardedAd(const std::string&) {
  return std::make_shared<SimulatedRewardedAd>(core_);
}

eng::AdNetwork::Platform SimulatedAdNetwork::platform() const {
  return core_->config.order;
}

eng::AdNetwork::Showing SimulatedAdNetwork::showing() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  Showing s;
  if (!core_->showing) return s;
  s.active = true;
  s.duration = core_->config.duration;
  // With a duration of 5, an ad shown at 10 has 3 seconds left at 12. At 16 it has 0, not -1, and
  // stays active until CloseShowing.
  s.secondsLeft = std::max(0.0, core_->config.duration - (core_->now - core_->showing->shownAt));
  return s;
}

void SimulatedAdNetwork::CloseShowing() {
  std::lock_guard<std::mutex> lock(core_->mutex);
  // Taking the ad out first makes a second call find nothing, so an ad is closed and rewarded at
  // most once.
  std::shared_ptr<Core::Ad> ad = std::exchange(core_->showing, nullptr);
  if (!ad) return;
  ad->state = AdState::Spent;
  const double now = core_->now;
  const bool watched = now - ad->shownAt >= core_->config.duration;
  auto reward = Raise(ad, &eng::RewardedAd::Handlers::userEarnedReward, std::string("continue"), 1.0);
  auto closed = Raise(ad, &eng::RewardedAd::Handlers::closed);
  // Closed at 20.0 after a full view, Android gets both events at 20.0, with the reward scheduled
  // first. iOS gets the close at 20.0 and the reward at 20.25 with the default delay.
  if (core_->config.order == Platform::Android) {
    if (watched) core_->Schedule(now, reward);
    core_->Schedule(now, closed);
  } else {
    core_->Schedule(now, closed);
    if (watched) core_->Schedule(now + core_->config.rewardAfterClose, reward);
  }
}

void SimulatedAdNetwork::WaitIdle() const {
  if (!worker_.joinable()) return;  // without a worker, Tick has raised everything due before it returned
  std::unique_lock<std::mutex> lock(core_->mutex);
  core_->idle.wait(lock, [this] { return core_->Idle(); });
}

void SimulatedAdNetwork::Tick(double unscaledSeconds) {
  std::vector<Core::Timed> due;
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    // The clock does not run backwards: an earlier time is ignored, and events already due stay
    // due.
    if (unscaledSeconds > core_->now) core_->now = unscaledSeconds;
    if (worker_.joinable()) {
      // The worker sleeps until something is due; waking it every frame for nothing costs two thread switches.
      if (!core_->Idle()) core_->wake.notify_all();
      return;
    }
    due = core_->TakeDue();
  }
  for (Core::Timed& t : due) t.raise();  // no worker: raised here, outside the lock, as the worker would
}

}  // namespace plat
