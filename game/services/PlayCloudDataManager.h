#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/services/GameServices.h"

namespace eng {
class World;
}

namespace game {

// Mirrors one text to the saved game "items2" of the game services and reads it back. It knows
// nothing of the text: the locker builds and merges it. One busy flag and one text serve saves and
// loads alike; answers come from the services on the main thread.
class PlayCloudDataManager : public eng::Component {
 public:
  static constexpr const char* SavedGameName = "items2";

  // The single component: the one set before, else the first in the scene, else a new object
  // "PlayGameCloudData" carrying one.
  static PlayCloudDataManager* Instance(eng::World& world);
  // The world's one manager, once found or made (a service the world holds, one per session).
  struct Shared {
    eng::Handle<PlayCloudDataManager> instance;
  };

  bool isProcessing() const { return isProcessing_; }
  const std::optional<std::string>& loadedData() const { return loadedData_; }

  bool isAuthenticated() const;
  void Login();
  // Writes `text` into the saved game; signed out, starts a sign-in and drops the text.
  void SaveToCloud(const std::string& text);
  // Reads the saved game and calls `loadAction` once with it (or with nothing when no text is known);
  // signed out or busy, starts a sign-in and never calls back.
  void LoadFromCloud(std::function<void(const std::optional<std::string>&)> loadAction);

  // UTF-8 both ways; invalid sequences read back as U+FFFD.
  static std::vector<uint8_t> StringToBytes(const std::string& text);
  static std::string BytesToString(const std::vector<uint8_t>& bytes);

  void Awake() override;
  void OnDestroy() override;

 private:
  eng::GameServices* Services() const;
  eng::Routine LoadRoutine(std::function<void(const std::optional<std::string>&)> loadAction);
  void OnSaveOpened(eng::SavedGameRequestStatus status, const eng::SavedGameMetadata& game);
  void OnSaveWritten(eng::SavedGameRequestStatus status, const eng::SavedGameMetadata& game);
  void OnLoadOpened(eng::SavedGameRequestStatus status, const eng::SavedGameMetadata& game);
  void OnDataRead(eng::SavedGameRequestStatus status, const std::optional<std::vector<uint8_t>>& bytes);
  // Answers hold a handle: one that arrives after this component is gone does nothing.
  template <class F>
  auto Guarded(F f);

  bool isProcessing_ = false;
  std::optional<std::string> loadedData_;
};

}  // namespace game
