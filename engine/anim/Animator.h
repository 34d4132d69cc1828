#pragma once
#include <map>
#include <string>

#include "engine/core/Component.h"

namespace eng {

// Animation state parameters. Pose drivers read them; triggers stay set until consumed or reset.
class Animator : public Component {
 public:
  void SetBool(const std::string& name, bool v) { bools_[name] = v; }
  bool GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
  }
  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  float GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
  }
  void SetTrigger(const std::string& name) {
    triggers_[name] = true;
    ++triggerCounts_[name];
  }
  void ResetTrigger(const std::string& name) { triggers_[name] = false; }
  bool IsTriggerSet(const std::string& name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
  }
  // True once per SetTrigger: the pose driver takes it.
  bool ConsumeTrigger(const std::string& name) {
    auto it = triggers_.find(name);
    if (it == triggers_.end() || !it->second) return false;
    it->second = false;
    return true;
  }
  // How many times a trigger was set since creation (tests, reports).
  int TriggerCount(const std::string& name) const {
    auto it = triggerCounts_.find(name);
    return it == triggerCounts_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, bool> bools_;
  std::map<std::string, float> floats_;
  std::map<std::string, bool> triggers_;
  std::map<std::string, int> triggerCounts_;
};

}  // namespace eng
