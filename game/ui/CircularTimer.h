/*
 * Describes a dial that adds up unscaled frame time and draws it as an arc, with optional caps,
 * background and number. Update counts and then calls UpdateUI, which copies the settings onto the
 * widgets, so a changed setting shows at the next redraw. When the time is up, a plain dial pauses
 * and calls its listeners.
 */
#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

enum class CountType { countUp = 0, countDown = 1 };
enum class FillDirection { fillUp = 0, fillDown = 1 };
// tick rounds the arc to tenths, so it moves in jumps.
enum class FillType { tick = 0, smooth = 1 };

struct FillSettings {
  glm::vec4 color{1.0f};
  FillType fillType = FillType::smooth;
  eng::Handle<eng::Image> fillImage;
  FillDirection fillDirection = FillDirection::fillUp;
  bool capEnabled = false;
  eng::Handle<eng::Image> headCapImage;
  eng::Handle<eng::Image> tailCapImage;
};

struct BackgroundSettings {
  bool enabled = false;
  glm::vec4 color{1.0f};
  eng::Handle<eng::Image> backgroundImage;
};

struct TextSettings {
  bool enabled = false;
  bool millisecond = false;  // two decimals instead of none
  eng::Handle<eng::Text> text;
  glm::vec4 color{1.0f};
  CountType countType = CountType::countDown;
};

// A circular on-screen dial counting a fixed duration in real time.
class CircularTimer : public eng::Component {
 public:
  float duration = 3.0f;  // seconds
  FillSettings fillSettings;
  BackgroundSettings backgroundSettings;
  TextSettings textSettings;
  std::vector<std::function<void()>> didFinishedTimerTime;  // fired when a count ends
  bool isPaused = true;
  // At the end the count starts over from zero and no listener is called.
  bool isLoadingTimer = false;

  float CurrentTime() const { return currentTime_; }

  void StartTimer();
  void PauseTimer();
  void StopTimer();
  void UpdateUI();
  void ResetFill();
  void SetCapsEnabled(bool enabled);

  void OnEnable() override;
  void Update() override;

 private:
  float FillAmount() const;
  float currentTime_ = 0.0f;
  bool firstEnable_ = true;
};

}  // namespace game
