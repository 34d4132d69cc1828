/*
 * Keeps one text in a cloud saved game through chains of asynchronous calls: open, then commit or
 * read, then a final answer. Saves and loads share isProcessing_, set before the open and cleared
 * by the answer that ends the chain, and loadedData_, which a save fills at once and a successful
 * read replaces. A load runs as a routine that waits for the flag to clear, then hands loadedData_
 * to its caller. Saved-game answers pass through Guarded, so they act only while the component
 * exists.
 */
#include "game/services/PlayCloudDataManager.h"

#include "game/services/MixpanelManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Utf8.h"
#include "game/services/ACVManager.h"

namespace game {

namespace {
// The save and the load open with this same source and the strategy below, so both see the saved
// game under the same rules.
constexpr auto kSource = eng::DataSource::ReadNetworkOnly;
constexpr auto kStrategy = eng::ConflictResolutionStrategy::UseMostRecentlySaved;

}  // namespace

PlayCloudDataManager* PlayCloudDataManager::Instance(eng::World& world) {
  // The handle reads as null once its component is gone, so a stale entry leads to a new search
  // instead of a dangling pointer.
  eng::Handle<PlayCloudDataManager>& instance = world.Owned<Shared>().instance;
  if (PlayCloudDataManager* p = instance.get()) return p;
  PlayCloudDataManager* found = world.FindObjectOfType<PlayCloudDataManager>();
  if (!found) found = world.CreateObject("PlayGameCloudData")->AddComponent<PlayCloudDataManager>();
  instance = found;
  return found;
}

void PlayCloudDataManager::Awake() {
  eng::Handle<PlayCloudDataManager>& instance = world().Owned<Shared>().instance;
  // The first manager to wake takes the slot; a later one finds it filled and leaves it alone.
  if (!instance) instance = this;
}

void PlayCloudDataManager::OnDestroy() {
  eng::Handle<PlayCloudDataManager>& instance = world().Owned<Shared>().instance;
  // A duplicate being destroyed must not unregister the manager that is in use, hence the
  // comparison.
  if (instance.get() == this) instance.Reset();
}

eng::GameServices* PlayCloudDataManager::Services() const {
  return world().GetService<eng::GameServices>();
}

bool PlayCloudDataManager::isAuthenticated() const {
  eng::GameServices* s = Services();
  return s && s->IsAuthenticated();
}

// Turns a member function into a callback for the services. The arguments are passed on as
// lvalues, so a handler has to take them by value or by lvalue reference; an rvalue reference
// parameter would not bind.
template <class F>
auto PlayCloudDataManager::Guarded(F f) {
  return [self = eng::Handle<PlayCloudDataManager>(this), f](auto&&... args) {
    if (PlayCloudDataManager* p = self.get()) (p->*f)(args...);
  };
}

void PlayCloudDataManager::Login() {
  eng::GameServices* s = Services();
  if (!s) {
    world().log.Info("Fail Login");
    return;
  }
  eng::Handle<PlayCloudDataManager> self(this);
  // Success changes nothing here: a save or load that called Login is not resumed, and its caller
  // has to ask again.
  s->Authenticate([self](bool success) {
    if (PlayCloudDataManager* p = self.get())
      if (!success) p->world().log.Info("Fail Login");
  });
}

// ---- save ----

void PlayCloudDataManager::SaveToCloud(const std::string& text) {
  if (ACVManager::shared(world()).onIPhone)
    return;  // saved games are a Play Games service; Game Center has none
  if (!isAuthenticated()) {
    Login();
    return;
  }
  // The text waits in the member because the commit happens only in OnSaveOpened. loadedData()
  // therefore reports it before the cloud has confirmed the write.
  loadedData_ = text;
  // Set before the open, since the handlers clear it; set afterwards, it could stay on if the
  // answer came during the call.
  isProcessing_ = true;
  Services()->OpenWithAutomaticConflictResolution(SavedGameName, kSource, kStrategy,
                                                  Guarded(&PlayCloudDataManager::OnSaveOpened));
}

void PlayCloudDataManager::OnSaveOpened(eng::SavedGameRequestStatus status,
                                        const eng::SavedGameMetadata& game) {
  // Fetched again because the services may have changed since the request was made. Without them
  // the chain ends here, and the flag must drop or later loads would be refused.
  eng::GameServices* s = Services();
  if (status != eng::SavedGameRequestStatus::Success || !s) {
    world().log.Info(std::string("Error opening Saved Game ") + eng::ToString(status));
    isProcessing_ = false;
    return;
  }
  // An empty update: no description, cover image or played time.
  s->CommitUpdate(game, eng::SavedGameMetadataUpdate{}, StringToBytes(loadedData_.value_or("")),
                  Guarded(&PlayCloudDataManager::OnSaveWritten));
}

void PlayCloudDataManager::OnSaveWritten(eng::SavedGameRequestStatus status, const eng::SavedGameMetadata&) {
  // A failed write is logged and not retried; loadedData_ keeps the text either way.
  if (status != eng::SavedGameRequestStatus::Success)
    world().log.Info(std::string("Error Saving ") + eng::ToString(status));
  isProcessing_ = false;
}

// ---- load ----

void PlayCloudDataManager::LoadFromCloud(std::function<void(const std::optional<std::string>&)> loadAction) {
  // This return skips loadAction too, so a caller must not wait for it on this platform.
  if (ACVManager::shared(world()).onIPhone) return;
  // A chain under way owns isProcessing_ and loadedData_, so no load is started on top of it.
  if (!isAuthenticated() || isProcessing_) {
    Login();
    return;
  }
  StartRoutine(LoadRoutine(std::move(loadAction)));
}

// Takes loadAction by value so that the coroutine frame owns it while the routine is suspended
// across frames.
eng::Routine PlayCloudDataManager::LoadRoutine(
    std::function<void(const std::optional<std::string>&)> loadAction) {
  isProcessing_ = true;
  world().log.Debug("Loading game progress from the cloud.");
  Services()->OpenWithAutomaticConflictResolution(SavedGameName, kSource, kStrategy,
                                                  Guarded(&PlayCloudDataManager::OnLoadOpened));
  while (isProcessing_) co_await eng::NextFrame{};
  // loadedData_ is empty here only if no save or read has ever set it: a failed or empty read
  // leaves an earlier text in place.
  if (!loadedData_) MixpanelManager::TrackItem(world(), "Fail Restore Android");
  if (loadAction) loadAction(loadedData_);
}

void PlayCloudDataManager::OnLoadOpened(eng::SavedGameRequestStatus status,
                                        const eng::SavedGameMetadata& game) {
  eng::GameServices* s = Services();
  if (status == eng::SavedGameRequestStatus::Success && s) {
    // The flag stays set, as the read is the second half of the load; OnDataRead clears it.
    s->ReadBinaryData(game, Guarded(&PlayCloudDataManager::OnDataRead));
    return;
  }
  world().log.Info(std::string("Error opening Saved Game ") + eng::ToString(status));
  isProcessing_ = false;
}

void PlayCloudDataManager::OnDataRead(eng::SavedGameRequestStatus status,
                                      const std::optional<std::vector<uint8_t>>& bytes) {
  if (status == eng::SavedGameRequestStatus::Success) {
    // No bytes and zero bytes differ: the first leaves loadedData_ alone, the second stores an
    // empty text, which counts as loaded.
    if (!bytes)
      world().log.Info("No Data saved to the cloud");
    else {
      const std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      // This check serves only the log; BytesToString does the repair itself.
      if (!eng::IsValidUtf8(raw))
        world().log.Info("Saved game is not UTF-8 text; its bad bytes read as U+FFFD");
      loadedData_ = BytesToString(*bytes);
    }
  } else {
    world().log.Info(std::string("Error reading Saved Game ") + eng::ToString(status));
  }
  // Reached on success and failure alike; it lets the waiting LoadRoutine continue.
  isProcessing_ = false;
}

// ---- text and bytes ----

std::vector<uint8_t> PlayCloudDataManager::StringToBytes(const std::string& text) {
  // Copies byte for byte, with no length or terminator added: "é" in UTF-8 becomes the two bytes
  // C3 A9.
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::string PlayCloudDataManager::BytesToString(const std::vector<uint8_t>& bytes) {
  return eng::ToValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace game
