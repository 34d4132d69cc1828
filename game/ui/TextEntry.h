#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

// A short text typed on the game's own keypad, by tapping its keys or with a keyboard: the characters
// it allows, a length cap, and an answer once the player presses OK (or nothing on CANCEL). Lives on the
// keypad's popup, which is up only while a text is asked for.
class TextEntry : public eng::Component {
 public:
  // Scene-set.
  eng::Handle<eng::Text> title, field;
  std::vector<std::pair<char, eng::Handle<eng::Button>>> keys;  // each key's character and button

  // Shows the keypad asking for a text of at most `maxLength` of `allowed`, starting from `initial`.
  void Ask(const std::string& caption, const std::string& allowed, size_t maxLength,
           const std::string& initial, std::function<void(const std::string&)> onDone);
  void Type(char c);
  void Delete();
  void Confirm();
  void Cancel();

  bool open() const;
  const std::string& text() const { return text_; }
  const std::string& caption() const { return caption_; }

  void Update() override;

 private:
  void Show();
  std::string caption_, allowed_, text_;
  size_t maxLength_ = 0;
  std::function<void(const std::string&)> onDone_;
};

}  // namespace game
