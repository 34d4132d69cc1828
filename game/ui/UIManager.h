#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace game {

class ShopButton;

// Owns the game scene's screen layout: switches the four full-screen panels, writes the heads-up
// counters (handed over as ready-made text) and the power bar. Lives on the object named "UI".
class UIManager : public eng::Component {
 public:
  eng::Handle<eng::GameObject> menuPanel, pausePanel, runningPanel, deadPanel, itemShopPanel;
  eng::Handle<eng::GameObject> generalCameraAndLight;
  eng::Handle<eng::Button> startGame;
  eng::Handle<eng::Image> powerLevel;
  eng::Handle<eng::Button> pauseButton;
  std::vector<eng::Handle<eng::Text>> followersUI, coinsUI, metricUI, heartUI;  // empty slots are skipped
  std::vector<eng::Handle<eng::GameObject>> switchablePanels;                   // built at start
  eng::Handle<ShopButton> scheduledButton;
  eng::Handle<eng::GameObject> mainDirectionalLight;
  std::vector<eng::Handle<eng::GameObject>> layers;  // the death panel's layers, at least two

  static constexpr float kPowerBarWidth = 300.0f;

  void Start() override;

  void UpdateCoins(const std::string& text) { SetTexts(coinsUI, text); }
  void UpdateFollowers(const std::string& text) { SetTexts(followersUI, text); }
  void UpdateHeart(const std::string& text) { SetTexts(heartUI, text); }
  void UpdateMetrics(const std::string& text) { SetTexts(metricUI, text); }
  void UpdatePower(float fraction);  // fraction of power-up time left, 0..1
  void SetPanel(eng::GameObject* panel);
  void SetMainMenuPanel();
  void SetPausePanel();
  void SetRunningPanel();
  void SetDeathPanel();
  void Schedule(ShopButton* button);

 private:
  void SetTexts(const std::vector<eng::Handle<eng::Text>>& widgets, const std::string& text);
  void BuildSwitchablePanels();
  eng::Routine WaitFramesThenUpdatePosition(int nFrames);

  // The power bar's rectangle, found again only when the bar itself changes.
  eng::Handle<eng::Image> powerBarOf_;
  eng::Handle<eng::RectTransform> powerBar_;
};

}  // namespace game
