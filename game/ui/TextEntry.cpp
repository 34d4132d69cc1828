/*
 * Handles one text request at a time: Ask stores the limits and callback and opens the popup, Type
 * and Delete edit the text, and Confirm or Cancel closes it. Keyboard input uses these same
 * methods.
 */
#include "game/ui/TextEntry.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace game {

void TextEntry::Ask(const std::string& caption, const std::string& allowed, size_t maxLength,
                    const std::string& initial, std::function<void(const std::string&)> onDone) {
  caption_ = caption;
  allowed_ = allowed;
  maxLength_ = maxLength;
  text_.clear();
  // Characters not allowed are dropped and the rest is cut at the cap: allowing "AB" with a cap of
  // 2, "AxBA" starts as "AB".
  for (char c : initial)
    if (allowed_.find(c) != std::string::npos && text_.size() < maxLength_) text_ += c;
  onDone_ = std::move(onDone);
  for (auto& [c, key] : keys)
    if (eng::Button* b = key.get()) b->interactable = allowed_.find(c) != std::string::npos;
  gameObject()->SetActive(true);
  Show();
}

bool TextEntry::open() const {
  return gameObject()->activeInHierarchy();
}

void TextEntry::Show() {
  if (eng::Text* t = title.get()) t->text = caption_;
  // The underscore shows there is room left; it is never part of text_.
  if (eng::Text* f = field.get()) f->text = text_ + (text_.size() < maxLength_ ? "_" : "");
}

void TextEntry::Type(char c) {
  if (allowed_.find(c) == std::string::npos || text_.size() >= maxLength_) return;
  text_ += c;
  Show();
}

void TextEntry::Delete() {
  if (!text_.empty()) text_.pop_back();
  Show();
}

void TextEntry::Confirm() {
  if (text_.empty()) return;
  // The callback is taken out and the popup hidden before answering, so a new Ask from the
  // callback is not cleared or closed afterwards.
  std::function<void(const std::string&)> done = std::move(onDone_);
  onDone_ = nullptr;
  gameObject()->SetActive(false);
  if (done) done(text_);
}

void TextEntry::Cancel() {
  onDone_ = nullptr;
  gameObject()->SetActive(false);
}

// A keyboard types too: letters, digits and space, Backspace, Return for OK and Escape for CANCEL.
void TextEntry::Update() {
  const eng::Input& in = world().input;
  for (char c = 'A'; c <= 'Z'; ++c)
    if (in.GetKeyDown(std::string(1, c))) Type(c);
  for (char c = '0'; c <= '9'; ++c)
    if (in.GetKeyDown(std::string(1, c))) Type(c);
  if (in.GetKeyDown("Space")) Type(' ');
  if (in.GetKeyDown("Backspace")) Delete();
  // Comes after the character keys, so one typed in the same frame is still in the answer.
  if (in.GetKeyDown("Return"))
    Confirm();
  else if (in.GetKeyDown("Escape"))
    Cancel();
}

}  // namespace game
