#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

// The game's log. Every line goes to the optional sink (stderr in the game) and is kept
// until someone drains it (the scripted driver's dump, tests). Debug lines, the game's traces of its
// own working, are kept the same but reach the sink only when the log is verbose.
class Log {
 public:
  void Info(const std::string& line);
  void Debug(const std::string& line);
  // Lines written since the previous drain, oldest first.
  std::vector<std::string> Drain();
  const std::vector<std::string>& Pending() const { return pending_; }
  bool Contains(const std::string& text) const;  // any pending line containing `text`
  void SetSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
  void SetVerbose(bool on) { verbose_ = on; }  // off: debug lines are kept, not sent to the sink

 private:
  void Keep(const std::string& line);

  static constexpr size_t kMaxPending = 20000;
  std::vector<std::string> pending_;
  std::function<void(const std::string&)> sink_;
  bool verbose_ = false;
};

}  // namespace eng
