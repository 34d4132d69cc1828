#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// What an advertisement request says about the audience.
struct AdRequest {
  std::vector<std::string> testDevices;
  std::vector<std::string> keywords;
  std::string gender;    // "male", "female" or empty
  std::string birthday;  // ISO date, e.g. "1985-01-01"
  bool childDirected = false;
  std::vector<std::pair<std::string, std::string>> extras;
};

// One rewarded video advertisement. Its events may be raised on the ad network's own thread: a handler
// must hand its work to the main thread itself. Handlers are set before LoadAd.
class RewardedAd {
 public:
  struct Handlers {
    std::function<void()> loaded;
    std::function<void(std::string)> failedToLoad;
    std::function<void()> opening;
    std::function<void(std::string)> failedToShow;
    std::function<void(std::string type, double amount)> userEarnedReward;
    std::function<void()> closed;
  };
  virtual ~RewardedAd() = default;
  virtual void SetHandlers(Handlers handlers) = 0;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;  // loaded and not shown yet
  virtual void Show() = 0;
};

// The advertising network's entry point, a service of the world. The network's full-screen player is
// drawn by the game (it has no screen of its own here): the game asks what is showing, passes the player's
// close on, and lends the network its clock.
class AdNetwork {
 public:
  enum class Platform { Android, Ios };  // whose order of reward and close events the network follows
  struct Showing {
    bool active = false;
    double duration = 0;     // seconds the video lasts
    double secondsLeft = 0;  // 0: watched to the end, the reward is earned on close
  };
  virtual ~AdNetwork() = default;
  virtual std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& unitId) = 0;
  virtual Platform platform() const = 0;
  virtual Showing showing() const = 0;
  virtual void CloseShowing() = 0;                // the player closed the advertisement on screen
  virtual void Tick(double unscaledSeconds) = 0;  // the game's unscaled time, once a frame
};

}  // namespace eng
