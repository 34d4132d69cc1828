/*
 * Compares the runner's tally with the stored counters to tell what the run earned. Update drives
 * both outputs: it fills the results screen when that screen comes up, and during a live run it
 * feeds newly passed milestones one by one to the banner. The same milestone list decides whether
 * the results screen offers its button.
 */
#include "game/run/RunResults.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "game/runner/Norrik.h"
#include "game/services/ACVManager.h"
#include "game/services/ServiceIds.h"
#include "game/ui/CounterText.h"
#include "game/ui/SettingsManager.h"

namespace game {

namespace {

std::string Plus(int n) {
  return "+" + std::to_string(n);
}

}  // namespace

std::vector<int> RunResults::MilestonesPassed() const {
  std::vector<int> passed;
  MilestonesPassed(passed);
  return passed;
}

void RunResults::MilestonesPassed(std::vector<int>& passed) const {
  passed.clear();
  const Norrik* n = norrik.get();
  if (!n || !n->runStarted) return;
  // Followers are the stored "gem" count. Going from 100 to 101 passes a threshold of 100;
  // reaching exactly 100 does not.
  const int before = n->tally.followersBefore, now = world().prefs().GetInt("gem", 0);
  // A milestone is passed only by more followers than its threshold.
  for (int t : ACVManager::Thresholds)
    if (t >= before && t < now) passed.push_back(t);
}

bool RunResults::NewBest() const {
  const Norrik* n = norrik.get();
  return n && n->runStarted && n->tally.NewBest(n->runMetric);
}

// Missing settings count as English.
bool RunResults::English() const {
  const SettingsManager* s = settings.get();
  return !s || s->languageIndex == 1;
}

void RunResults::Update() {
  const eng::GameObject* layer = resultsLayer.get();
  const bool up = layer && layer->activeInHierarchy();
  // Filling on the change from hidden to shown keeps the best-distance sound from restarting every
  // step.
  if (up && !shown_) FillResults();
  shown_ = up;

  // The banner: one milestone at a time, each for its few seconds of play.
  if (bannerFor_ != 0) {
    bannerLeft_ -= world().time.deltaTime;
    if (bannerLeft_ <= 0.0f) {
      bannerFor_ = 0;
      if (eng::GameObject* b = banner.get()) b->SetActive(false);
    }
  }
  // The timer above may just have cleared bannerFor_, so a waiting milestone can follow in the
  // same step.
  const Norrik* n = norrik.get();
  if (bannerFor_ == 0 && n && n->runStarted && !n->dead) {
    MilestonesPassed(passed_);
    // bannered_ is a position in passed_, so milestones must keep their places as the list grows.
    if (bannered_ < passed_.size()) ShowBanner(passed_[bannered_++]);
  }
}

void RunResults::ShowBanner(int threshold) {
  bannerFor_ = threshold;
  bannerLeft_ = kBannerSeconds;
  const ServiceIds::Achievement* a = ServiceIds::Game().Find(threshold);
  if (eng::Text* t = bannerTitle.get()) t->text = English() ? "MILESTONE UNLOCKED" : "OBIECTIV ATINS";
  // Without a title, threshold 50 reads "50 followers".
  if (eng::Text* t = bannerText.get())
    t->text = a && !a->title.empty() ? a->title : std::to_string(threshold) + " followers";
  if (eng::GameObject* b = banner.get()) b->SetActive(true);
}

void RunResults::FillResults() {
  const Norrik* n = norrik.get();
  if (!n) return;
  if (eng::Text* t = distance.get()) t->text = WholeNumberText(n->runMetric);
  if (eng::Text* t = gems.get()) t->text = Plus(n->tally.gems);
  if (eng::Text* t = coins.get()) t->text = Plus(n->tally.coins);
  if (eng::Text* t = hearts.get()) t->text = Plus(n->tally.hearts);
  const bool best = NewBest();
  if (eng::GameObject* o = newBest.get()) o->SetActive(best);
  if (best)
    if (eng::AudioSource* s = newBestSound.get()) s->Play();
  if (eng::GameObject* o = milestoneButton.get()) o->SetActive(!MilestonesPassed().empty());
}

}  // namespace game
