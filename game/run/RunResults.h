#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class Norrik;
class SettingsManager;

// What a run earned: on the results screen this run's distance, gems, coins and hearts picked up, NEW BEST
// (with its sound) when the best distance was beaten, and a way to the milestones when one was passed in
// the run; during the run a short banner as each milestone is passed.
class RunResults : public eng::Component {
 public:
  // Scene-set.
  eng::Handle<Norrik> norrik;
  eng::Handle<SettingsManager> settings;
  eng::Handle<eng::GameObject> resultsLayer;  // the results screen: filled each time it comes up
  eng::Handle<eng::Text> distance, gems, coins, hearts;
  eng::Handle<eng::GameObject> newBest;          // shown when the best was beaten
  eng::Handle<eng::GameObject> milestoneButton;  // shown when a milestone was passed in the run
  eng::Handle<eng::AudioSource> newBestSound;
  eng::Handle<eng::GameObject> banner;  // on the heads-up display
  eng::Handle<eng::Text> bannerTitle, bannerText;

  static constexpr float kBannerSeconds = 2.5f;

  // The follower milestones passed in this run (their thresholds, lowest first).
  std::vector<int> MilestonesPassed() const;
  void MilestonesPassed(std::vector<int>& passed) const;  // the same into a list of the caller's
  bool NewBest() const;
  bool ResultsShown() const { return shown_; }
  // The banner's milestone while it is up, 0 when none.
  int BannerMilestone() const { return bannerFor_; }

  void Update() override;

 private:
  void FillResults();
  void ShowBanner(int threshold);
  bool English() const;

  bool shown_ = false;
  size_t bannered_ = 0;      // milestones of this run already announced
  std::vector<int> passed_;  // this step's MilestonesPassed, kept to allocate once
  int bannerFor_ = 0;
  float bannerLeft_ = 0.0f;
};

}  // namespace game
