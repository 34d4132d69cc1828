/*
 * Plays the part of an online game service inside the browser, with saved games, achievements and
 * scores kept in the page's storage under the configured prefix. Requests go through After, which
 * waits on a browser timer and then hands the work to the world's main-thread queue, so storage is
 * read or written when the answer runs and not when the request is made. Authenticate sets
 * signedIn_, which the saved-game and reporting requests check at that later moment. State and
 * PeekSavedGame skip the delay and read storage at once.
 */
#include "platform/web/WebGameServices.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/io/Json.h"
#include "platform/shared/ServicesOverlay.h"
#include "platform/web/BrowserStorage.h"

namespace plat {

namespace {

// What a pending timer carries. The weak pointer does not prolong the service's life; it only
// tells whether the service that `fn` captured is still there.
struct Delayed {
  std::weak_ptr<bool> alive;
  eng::MainThreadQueue* queue;
  std::function<void()> fn;
};

// Takes over the Delayed that After allocated, so it is freed on the early return too. The life
// check is made twice because the service may be destroyed between the timer firing and the queue
// running the posted call.
void RunDelayed(void* arg) {
  std::unique_ptr<Delayed> d(static_cast<Delayed*>(arg));
  if (d->alive.expired()) return;
  d->queue->Post([alive = d->alive, fn = std::move(d->fn)] {
    if (!alive.expired()) fn();
  });
}

// Saved games are bytes; the storage holds text, so they are kept as hexadecimal.
std::string ToHex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // The high half comes first, so 0xA3 is written as "a3"; FromHex relies on this order.
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

// Undoes ToHex: "a3" gives 10 * 16 + 3 = 163. An odd length or a single character outside 0-9 and
// a-f, capitals included, rejects the whole text, while an empty text is a valid empty save.
std::optional<std::vector<uint8_t>> FromHex(const std::string& s) {
  if (s.size() % 2) return std::nullopt;
  const auto nibble = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  std::vector<uint8_t> out(s.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const int hi = nibble(s[2 * i]), lo = nibble(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = uint8_t(hi * 16 + lo);
  }
  return out;
}

// The fallback also names the expected JSON type. A missing slot, text that does not parse or a
// value of another type all yield it, so callers can loop over an array or look up a key without
// checking first.
nlohmann::json ReadJson(const std::string& slot, nlohmann::json fallback) {
  const BrowserStorage::ReadResult r = BrowserStorage::Read(slot);
  if (!r.value) return fallback;
  nlohmann::json j = eng::ParseOutsideJson(*r.value);
  return j.is_discarded() || j.type() != fallback.type() ? fallback : j;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

WebGameServices::WebGameServices(Config config, eng::World& world)
    : config_(std::move(config)), world_(world), overlay_(std::make_unique<ServicesOverlay>(world)) {}

WebGameServices::~WebGameServices() = default;

void WebGameServices::After(double delay, std::function<void()> fn) {
  auto* d = new Delayed{alive_, &world_.mainThread, std::move(fn)};
  // The delay is given in seconds and the browser timer takes whole milliseconds: 0.25 becomes
  // 250.
  emscripten_async_call(&RunDelayed, d, int(delay * 1000.0));
}

void WebGameServices::Authenticate(std::function<void(bool)> answer) {
  // The delay is chosen at the call, so a second request made before the first is answered still
  // waits the sign-in delay.
  After(signedIn_ ? config_.answerDelay : config_.signInDelay, [this, answer] {
    signedIn_ = true;
    if (answer) answer(true);
  });
}

void WebGameServices::OpenWithAutomaticConflictResolution(const std::string& filename, eng::DataSource,
                                                          eng::ConflictResolutionStrategy,
                                                          OpenAnswer answer) {
  After(config_.answerDelay, [this, filename, answer] {
    eng::SavedGameMetadata m;
    m.filename = filename;
    if (!signedIn_) return answer(eng::SavedGameRequestStatus::AuthenticationError, m);
    m.isOpen = true;
    // The time of the last commit lives in a ".meta" slot beside the data. A game never committed
    // has none and still opens successfully, with lastModifiedMs left at its default.
    const nlohmann::json meta =
        ReadJson(config_.prefix + "cloud." + filename + ".meta", nlohmann::json::object());
    if (meta.contains("modified") && meta["modified"].is_number_integer())
      m.lastModifiedMs = meta["modified"].get<int64_t>();
    answer(eng::SavedGameRequestStatus::Success, m);
  });
}

void WebGameServices::ReadBinaryData(const eng::SavedGameMetadata& game, ReadAnswer answer) {
  After(config_.answerDelay, [this, game, answer] {
    if (!signedIn_ || !game.isOpen) return answer(eng::SavedGameRequestStatus::BadInputError, std::nullopt);
    const BrowserStorage::ReadResult r = BrowserStorage::Read(config_.prefix + "cloud." + game.filename);
    if (!r.available) return answer(eng::SavedGameRequestStatus::InternalError, std::nullopt);
    // Nothing stored yet is a success without data, which keeps a first run apart from storage
    // that cannot be reached.
    if (!r.value) return answer(eng::SavedGameRequestStatus::Success, std::nullopt);
    auto bytes = FromHex(*r.value);
    if (!bytes)
      world_.log.Info("Game services: the saved game " + game.filename + " is damaged; read as empty");
    answer(eng::SavedGameRequestStatus::Success, bytes);
  });
}

void WebGameServices::CommitUpdate(const eng::SavedGameMetadata& game, const eng::SavedGameMetadataUpdate&,
                                   std::vector<uint8_t> data, OpenAnswer answer) {
  After(config_.answerDelay, [this, game, data = std::move(data), answer] {
    eng::SavedGameMetadata m = game;
    if (!signedIn_ || !game.isOpen) return answer(eng::SavedGameRequestStatus::BadInputError, m);
    std::string error;
    m.lastModifiedMs = NowMs();
    // The bytes are written before the metadata, so a failed write leaves the earlier modification
    // time in place.
    if (!BrowserStorage::Write(config_.prefix + "cloud." + game.filename, ToHex(data), &error)) {
      world_.log.Info("Game services: the saved game " + game.filename + " could not be stored (" + error +
                      ")");
      return answer(eng::SavedGameRequestStatus::InternalError, m);
    }
    BrowserStorage::Write(config_.prefix + "cloud." + game.filename + ".meta",
                          nlohmann::json{{"modified", m.lastModifiedMs}}.dump());
    answer(eng::SavedGameRequestStatus::Success, m);
  });
}

std::vector<std::string> WebGameServices::Unlocked() const {
  std::vector<std::string> ids;
  for (const auto& id : ReadJson(config_.prefix + "achievements", nlohmann::json::array()))
    if (id.is_string()) ids.push_back(id.get<std::string>());
  return ids;
}

std::vector<int64_t> WebGameServices::BestScores() const {
  std::vector<int64_t> scores;
  for (const auto& s : ReadJson(config_.prefix + "leaderboard", nlohmann::json::array()))
    if (s.is_number_integer()) scores.push_back(s.get<int64_t>());
  return scores;
}

void WebGameServices::ReportProgress(const std::string& achievementId, double percent,
                                     std::function<void(bool)> answer) {
  After(config_.answerDelay, [this, achievementId, percent, answer] {
    if (!signedIn_) return answer ? answer(false) : void();
    std::vector<std::string> ids = Unlocked();
    // Only full completion is recorded: 99.9 stores nothing yet still answers true. An id already
    // in the list is not added again, so repeated reports do no harm.
    if (percent >= 100.0 && std::find(ids.begin(), ids.end(), achievementId) == ids.end()) {
      ids.push_back(achievementId);
      if (!BrowserStorage::Write(config_.prefix + "achievements", nlohmann::json(ids).dump()))
        return answer ? answer(false) : void();
    }
    if (answer) answer(true);
  });
}

void WebGameServices::ReportScore(int64_t score, const std::string&, std::function<void(bool)> answer) {
  After(config_.answerDelay, [this, score, answer] {
    if (!signedIn_) return answer ? answer(false) : void();
    std::vector<int64_t> scores = BestScores();
    scores.push_back(score);
    // Sorting from the highest down puts equal scores side by side for unique and leaves the
    // lowest at the end for resize to cut. With 900 and 500 stored, a new 900 gives 900, 900, 500
    // and then 900, 500.
    std::sort(scores.begin(), scores.end(), std::greater<>());
    scores.erase(std::unique(scores.begin(), scores.end()), scores.end());
    if (scores.size() > kBestScoresKept) scores.resize(kBestScoresKept);
    const bool ok = BrowserStorage::Write(config_.prefix + "leaderboard", nlohmann::json(scores).dump());
    // The latest score has its own slot because the list may have dropped it as too low or merged
    // it with an equal one; State reads it from there.
    if (ok) BrowserStorage::Write(config_.prefix + "leaderboard.last", std::to_string(score));
    if (answer) answer(ok);
  });
}

void WebGameServices::LoadScores(const std::string&,
                                 std::function<void(const std::vector<int64_t>&)> answer) {
  // Signed out and no scores look the same to the caller, an empty list. Unlike in the reporting
  // calls, `answer` is called without a check and must be set.
  After(config_.answerDelay, [this, answer] { answer(signedIn_ ? BestScores() : std::vector<int64_t>{}); });
}

void WebGameServices::ShowAchievementsUI() {
  // Unlocked ids and the follower count are fetched when the screen opens, so reports answered
  // during the delay are included. Without a followers callback the count is 0.
  After(config_.answerDelay, [this] {
    const eng::GameServicesScreen s =
        AchievementScreen(config_.milestones, Unlocked(), config_.followers ? config_.followers() : 0);
    overlay_->Show(s.title, s.summary, s.rows);
  });
}

void WebGameServices::ShowLeaderboardUI() {
  After(config_.answerDelay, [this] {
    std::vector<std::string> rows;
    const std::vector<int64_t> scores = BestScores();
    // Ranks follow the stored order, best first, which ReportScore maintains; a top score of 900
    // reads "1.   900 m".
    for (size_t i = 0; i < scores.size(); ++i)
      rows.push_back(std::to_string(i + 1) + ".   " + std::to_string(scores[i]) + " m");
    overlay_->Show("LEADERBOARD", rows.empty() ? "No distance posted yet: run!" : config_.leaderboardTitle,
                   rows);
  });
}

// Each call reads and parses the stored slots afresh, so the result reflects what has been written
// and not reports still waiting for their delay.
eng::GameServicesState WebGameServices::State() const {
  eng::GameServicesState s;
  s.signedIn = signedIn_;
  s.overlayShown = overlay_->shown();
  s.screen = overlay_->screen();
  s.unlockedAchievements = Unlocked();
  const BrowserStorage::ReadResult last = BrowserStorage::Read(config_.prefix + "leaderboard.last");
  if (last.value) s.lastReportedScore = std::atoll(last.value->c_str());
  return s;
}

// Needs neither sign-in nor an opened game. A missing save and one that is not valid hexadecimal
// both give nullopt; the string holds raw bytes and may contain zeros, so use its size.
std::optional<std::string> WebGameServices::PeekSavedGame(const std::string& filename) const {
  const BrowserStorage::ReadResult r = BrowserStorage::Read(config_.prefix + "cloud." + filename);
  if (!r.value) return std::nullopt;
  auto bytes = FromHex(*r.value);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace plat
