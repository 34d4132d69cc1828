#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

// The game's log. Every line goes to the optional sink (stderr in the game) and is kept
// until someone drains it (the scripted driver's dump, tests).
class Log {
 public:
  void Info(const std::string& line);
  // Lines written since the previous drain, oldest first.
  std::vector<std::string> Drain();
  const std::vector<std::string>& Pending() const { return pending_; }
  bool Contains(const std::string& text) const;  // any pending line containing `text`
  void SetSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

 private:
  static constexpr size_t kMaxPending = 20000;
  std::vector<std::string> pending_;
  std::function<void(const std::string&)> sink_;
};

}  // namespace eng
