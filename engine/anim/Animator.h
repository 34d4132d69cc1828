#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

// Animation state parameters. Pose drivers read them; triggers stay set until consumed or reset.
// A parameter's name is resolved once into a ParameterId, the same for every animator, and the
// per-frame calls take the id: an index into flat arrays, no name lookup. Bools, floats and
// triggers of one name are separate values, as they always were. The by-name calls remain for
// code outside the frame (tests, reports).
class Animator : public Component {
 public:
  using Id = int;
  // The id of a parameter name; ids are shared by all animators and never change.
  static Id ParameterId(const std::string& name);

  void SetBool(Id id, bool v) { Slot(id).b = v; }
  bool GetBool(Id id) const { return Has(id) && params_[id].b; }
  void SetFloat(Id id, float v) { Slot(id).f = v; }
  float GetFloat(Id id) const { return Has(id) ? params_[id].f : 0.0f; }
  void SetTrigger(Id id) {
    Param& p = Slot(id);
    p.trigger = true;
    ++p.triggerCount;
  }
  void ResetTrigger(Id id) {
    if (Has(id)) params_[id].trigger = false;
  }
  bool IsTriggerSet(Id id) const { return Has(id) && params_[id].trigger; }
  // True once per SetTrigger: the pose driver takes it.
  bool ConsumeTrigger(Id id) {
    if (!IsTriggerSet(id)) return false;
    params_[id].trigger = false;
    return true;
  }
  // How many times a trigger was set since creation (tests, reports).
  int TriggerCount(Id id) const { return Has(id) ? params_[id].triggerCount : 0; }

  void SetBool(const std::string& name, bool v) { SetBool(ParameterId(name), v); }
  bool GetBool(const std::string& name) const { return GetBool(ParameterId(name)); }
  void SetFloat(const std::string& name, float v) { SetFloat(ParameterId(name), v); }
  float GetFloat(const std::string& name) const { return GetFloat(ParameterId(name)); }
  void SetTrigger(const std::string& name) { SetTrigger(ParameterId(name)); }
  void ResetTrigger(const std::string& name) { ResetTrigger(ParameterId(name)); }
  bool IsTriggerSet(const std::string& name) const { return IsTriggerSet(ParameterId(name)); }
  bool ConsumeTrigger(const std::string& name) { return ConsumeTrigger(ParameterId(name)); }
  int TriggerCount(const std::string& name) const { return TriggerCount(ParameterId(name)); }

 private:
  struct Param {
    bool b = false;
    float f = 0.0f;
    bool trigger = false;
    int triggerCount = 0;
  };
  bool Has(Id id) const { return id >= 0 && id < static_cast<Id>(params_.size()); }
  Param& Slot(Id id);

  std::vector<Param> params_;  // by id; grows to the highest id set
};

}  // namespace eng
