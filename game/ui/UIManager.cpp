#include "game/ui/UIManager.h"

#include "game/runner/Norrik.h"

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "game/items/ShopButton.h"

namespace game {

namespace {
void SetActive(const eng::Handle<eng::GameObject>& object, bool active) {
  if (eng::GameObject* o = object.get()) o->SetActive(active);
}
}  // namespace

void UIManager::Start() {
  // The list comes first: the start button's handlers switch panels.
  BuildSwitchablePanels();
  // A reload for an immediate new run presses start as the player would. The runner may not have
  // started yet; it keeps the request until it has.
  if (world().prefs().GetInt(RunnerConstants::AutoKey, 0) == 1)
    if (eng::Button* b = startGame.get()) b->Invoke();
}

void UIManager::BuildSwitchablePanels() {
  switchablePanels = {menuPanel, pausePanel, runningPanel, deadPanel};
}

void UIManager::SetTexts(const std::vector<eng::Handle<eng::Text>>& widgets, const std::string& text) {
  for (const auto& w : widgets)
    if (eng::Text* t = w.get()) t->text = text;
}

void UIManager::UpdatePower(float fraction) {
  eng::Image* bar = powerLevel.get();
  if (!bar) return;
  if (powerBarOf_.get() != bar) {
    powerBarOf_ = bar;
    powerBar_ = bar->GetComponent<eng::RectTransform>();
  }
  if (eng::RectTransform* rt = powerBar_.get()) rt->size.x = fraction * kPowerBarWidth;
}

void UIManager::SetPanel(eng::GameObject* panel) {
  // A switch before start (a press in the very first frame) still hides the other panels.
  if (switchablePanels.empty()) BuildSwitchablePanels();
  SetActive(generalCameraAndLight, false);
  for (const auto& p : switchablePanels) SetActive(p, false);
  if (panel) panel->SetActive(true);
  if (panel && panel == deadPanel.get() && layers.size() >= 2) {
    // The death panel always opens on its first layer.
    SetActive(layers[0], true);
    SetActive(layers[1], false);
  }
}

void UIManager::SetMainMenuPanel() {
  SetPanel(menuPanel.get());
  SetActive(generalCameraAndLight, true);
}

void UIManager::SetPausePanel() {
  SetActive(mainDirectionalLight, false);
  SetPanel(pausePanel.get());
}

void UIManager::SetRunningPanel() {
  SetActive(mainDirectionalLight, true);
  SetPanel(runningPanel.get());
  SetActive(generalCameraAndLight, true);
}

void UIManager::SetDeathPanel() {
  SetActive(mainDirectionalLight, false);
  SetPanel(deadPanel.get());
}

void UIManager::Schedule(ShopButton* button) {
  scheduledButton = button;
  StartRoutine(WaitFramesThenUpdatePosition(1));
}

eng::Routine UIManager::WaitFramesThenUpdatePosition(int nFrames) {
  co_await eng::NextFrame{};
  for (int i = 0; i < nFrames; ++i) co_await eng::EndOfFrame{};
  // Read at the end: a later Schedule replaces the button for every waiting routine.
  if (ShopButton* b = scheduledButton.get()) b->UpdatePosition();
}

}  // namespace game
