#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class TextEntry;

// The settings page of the player's account on the game's server: the display name the leaderboards show,
// and the link code that moves the account to another device (shown here, typed there). Without a server
// it says the progress stays on this device and its buttons are off.
class AccountPanel : public eng::Component {
 public:
  // Scene-set.
  eng::Handle<eng::Text> status, name, code, message;
  eng::Handle<eng::Button> nameButton, showCodeButton, enterCodeButton;
  eng::Handle<TextEntry> entry;
  // Runs once a link code has been accepted: the scene merges the account's saved progress with this
  // device's there, as at a start of the game scene.
  std::function<void()> onLinked;

  static constexpr const char* kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
  static constexpr const char* kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -._";

  void ChangeName();
  void ShowCode();
  void EnterCode();

  const std::string& lastMessage() const { return message_; }
  void Update() override;

 private:
  void Say(const std::string& text);
  std::string message_;
};

}  // namespace game
