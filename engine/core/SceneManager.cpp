/*
 * Only records the request; a later one replaces the name and operation of one still pending.
 */
#include "engine/core/SceneManager.h"

namespace eng {

void SceneManager::LoadScene(const std::string& name) {
  pending_ = name;
  pendingOp_.reset();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  pending_ = name;
  pendingOp_ = std::make_shared<AsyncOperation>();
  return pendingOp_;
}

}  // namespace eng
