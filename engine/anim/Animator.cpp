#include "engine/anim/Animator.h"

#include <mutex>
#include <unordered_map>

namespace eng {

Animator::Id Animator::ParameterId(const std::string& name) {
  // Names are few and resolved outside frames; the lock covers tests that build worlds on threads.
  static std::mutex lock;
  static std::unordered_map<std::string, Id> ids;
  std::lock_guard<std::mutex> guard(lock);
  return ids.try_emplace(name, static_cast<Id>(ids.size())).first->second;
}

Animator::Param& Animator::Slot(Id id) {
  if (id >= static_cast<Id>(params_.size())) params_.resize(static_cast<size_t>(id) + 1);
  return params_[static_cast<size_t>(id)];
}

}  // namespace eng
