#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace eng {

class World;

// A background load: the scene is built at the end of the first frame where activation is allowed.
struct AsyncOperation {
  bool allowSceneActivation = true;
  bool isDone = false;
  float progress = 0.0f;  // 0.9 while activation is held back, 1 when done
};

// Named scene builders. A load replaces the scene at the end of the frame; objects kept across loads stay.
class SceneManager {
 public:
  using Builder = std::function<void(World&)>;

  void Register(const std::string& name, Builder builder) { builders_[name] = std::move(builder); }
  bool Has(const std::string& name) const { return builders_.count(name) != 0; }
  void LoadScene(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  const std::string& activeSceneName() const { return active_; }
  bool loadPending() const { return !pending_.empty(); }
  // Scenes built so far, the first included.
  int loadsDone() const { return loads_; }
  // While held, a scene asked for is not built: it waits, as a background load whose activation is held back
  // does, until the hold ends (the launch holds loads until the window can show the scene and knows its size).
  void HoldLoads(bool held) { loadsHeld_ = held; }
  bool loadsHeld() const { return loadsHeld_; }

 private:
  friend class World;
  std::map<std::string, Builder> builders_;
  std::string active_;
  std::string pending_;
  std::shared_ptr<AsyncOperation> pendingOp_;
  int loads_ = 0;
  bool loadsHeld_ = false;
};

}  // namespace eng
