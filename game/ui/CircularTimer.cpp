#include "game/ui/CircularTimer.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/World.h"

namespace game {

namespace {

// Rounds to one decimal place, halves to the even digit (the dial's ticks).
float RoundToTenthEven(float value) {
  const double scaled = double(value) * 10.0;
  double whole = std::floor(scaled);
  const double rest = scaled - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return float(whole / 10.0);
}

// Fixed-point text with `decimals` digits, halves away from zero, as the "F0"/"F2" numeric formats do.
// Works on the float's exact decimal expansion so that only true halves count as ties.
std::string FormatFixed(float value, int decimals) {
  char buf[512];  // room for any float at 60 decimals
  std::snprintf(buf, sizeof buf, "%.60f", double(std::fabs(value)));
  std::string digits(buf);
  const size_t dot = digits.find('.');
  std::string intPart = digits.substr(0, dot);
  std::string frac = digits.substr(dot + 1);
  std::string kept = intPart + frac.substr(0, size_t(decimals));
  if (frac[size_t(decimals)] >= '5') {
    // Carry the increment through the kept digits.
    int i = int(kept.size()) - 1;
    while (i >= 0 && kept[size_t(i)] == '9') kept[size_t(i--)] = '0';
    if (i < 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[size_t(i)];
  }
  std::string out = kept.substr(0, kept.size() - size_t(decimals));
  if (decimals > 0) out += "." + kept.substr(kept.size() - size_t(decimals));
  if (value < 0.0f) out.insert(out.begin(), '-');
  return out;
}

}  // namespace

void CircularTimer::StartTimer() {
  isPaused = false;
}

void CircularTimer::PauseTimer() {
  isPaused = true;
}

void CircularTimer::StopTimer() {
  currentTime_ = 0.0f;
  isPaused = true;
  ResetFill();
}

void CircularTimer::ResetFill() {
  if (eng::Image* fill = fillSettings.fillImage.get())
    fill->fillAmount = fillSettings.fillDirection == FillDirection::fillUp ? 1.0f : 0.0f;
}

void CircularTimer::SetCapsEnabled(bool enabled) {
  if (eng::Image* head = fillSettings.headCapImage.get()) head->SetEnabled(enabled);
  if (eng::Image* tail = fillSettings.tailCapImage.get()) tail->SetEnabled(enabled);
}

void CircularTimer::OnEnable() {
  // A dial starts counting the first time its object becomes active; later enables keep its state.
  if (!firstEnable_) return;
  firstEnable_ = false;
  isPaused = false;
}

float CircularTimer::FillAmount() const {
  const float d = duration > 0.0f ? duration : 1.0f;
  float amount =
      fillSettings.fillDirection == FillDirection::fillUp ? (duration - currentTime_) / d : currentTime_ / d;
  if (fillSettings.fillType == FillType::tick) amount = RoundToTenthEven(amount);
  return amount;
}

void CircularTimer::Update() {
  if (isPaused) return;
  // Real time: the dial runs while the game is frozen behind it.
  currentTime_ += world().time.unscaledDeltaTime;
  if (currentTime_ >= duration) {
    if (isLoadingTimer) {
      StopTimer();
      isPaused = false;
    } else {
      isPaused = true;
      currentTime_ = duration;
      const auto listeners = didFinishedTimerTime;  // a listener may rebind the event
      for (const auto& fn : listeners) fn();
    }
  }
  if (eng::Image* fill = fillSettings.fillImage.get()) fill->fillAmount = FillAmount();
  UpdateUI();
}

void CircularTimer::UpdateUI() {
  eng::Image* fill = fillSettings.fillImage.get();
  eng::Image* head = fillSettings.headCapImage.get();
  eng::Image* tail = fillSettings.tailCapImage.get();
  eng::Text* text = textSettings.text.get();
  for (eng::Image* img : {fill, head, tail})
    if (img) img->color = fillSettings.color;
  if (text) text->color = textSettings.color;

  if (eng::Image* bg = backgroundSettings.backgroundImage.get()) {
    bg->gameObject()->SetActive(backgroundSettings.enabled);
    if (backgroundSettings.enabled) bg->color = backgroundSettings.color;
  }

  if (fillSettings.capEnabled) {
    const float amount = fill ? fill->fillAmount : FillAmount();
    SetCapsEnabled(true);
    SetCapsEnabled(amount != 0.0f);
    // The tail cap marks the moving end of the arc.
    if (tail) tail->transform().SetLocalEulerAngles({0.0f, 0.0f, (1.0f - amount) * 360.0f});
  } else {
    SetCapsEnabled(false);
  }

  if (!text) return;
  if (!textSettings.enabled) {
    text->gameObject()->SetActive(false);
    return;
  }
  text->gameObject()->SetActive(true);
  const float shown = textSettings.countType == CountType::countUp ? currentTime_ : duration - currentTime_;
  text->text = FormatFixed(shown, textSettings.millisecond ? 2 : 0);
}

}  // namespace game
