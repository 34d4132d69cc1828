#pragma once
#include <algorithm>
#include <string>
#include <vector>

namespace eng {

// Key state of the current frame, filled from platform events before the updates.
class Input {
 public:
  bool GetKeyDown(const std::string& key) const {
    return std::find(down_.begin(), down_.end(), key) != down_.end();
  }
  bool GetKey(const std::string& key) const {
    return std::find(held_.begin(), held_.end(), key) != held_.end();
  }
  // The keys pressed in this frame, in the order they came.
  const std::vector<std::string>& keysDown() const { return down_; }
  void PressKey(const std::string& key) {
    down_.push_back(key);
    if (!GetKey(key)) held_.push_back(key);
  }
  void ReleaseKey(const std::string& key) {
    held_.erase(std::remove(held_.begin(), held_.end(), key), held_.end());
  }
  void EndFrame() { down_.clear(); }

 private:
  std::vector<std::string> down_;
  std::vector<std::string> held_;
};

}  // namespace eng
