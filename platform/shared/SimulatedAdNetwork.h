#pragma once
#include <memory>
#include <string>
#include <thread>

#include "engine/services/AdNetwork.h"

namespace plat {

// A stand-in advertising network. Loads answer after a short delay with the configured fill; a shown
// advertisement plays for `duration` seconds on the game's overlay and earns its reward only when watched to
// the end. Every event is raised on the network's own worker thread, in the order of the configured
// platform: Android reports the reward before the close, iOS the close first and the reward a moment later.
// Time is the game's unscaled clock handed in through Tick, so headless runs see the same delays.
class SimulatedAdNetwork final : public eng::AdNetwork {
 public:
  enum class Fill { Loaded, NoFill, FailToShow };
  struct Config {
    Fill fill = Fill::Loaded;
    double duration = 5.0;  // seconds of video
    Platform order = Platform::Android;
    double loadDelay = 1.0;          // seconds from LoadAd to its answer
    double rewardAfterClose = 0.25;  // iOS: seconds between the close and the reward
    bool worker = true;  // false: no thread; Tick raises the events due on the calling thread (the browser)
  };
  // "loaded" | "no_fill" | "fail_to_show"; false for anything else.
  static bool ParseFill(const std::string& text, Fill& out);
  // "android" | "ios"; false for anything else.
  static bool ParseOrder(const std::string& text, Platform& out);

  explicit SimulatedAdNetwork(const Config& config);
  ~SimulatedAdNetwork() override;  // stops the worker; events not raised yet are dropped
  SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
  SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

  std::shared_ptr<eng::RewardedAd> CreateRewardedAd(const std::string& unitId) override;
  Platform platform() const override;
  Showing showing() const override;
  void CloseShowing() override;
  void Tick(double unscaledSeconds) override;
  // Blocks until every event due by the last Tick has been raised (handed to its handler). Headless runs call
  // it after each frame so the next frame sees the same events whatever the threads' timing.
  void WaitIdle() const;

  struct Core;  // shared with the advertisements it made, which may outlive the network

 private:
  std::shared_ptr<Core> core_;
  std::thread worker_;
};

}  // namespace plat
