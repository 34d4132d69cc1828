/*
 * Serves sign-in, saved-game, achievement and leaderboard requests from files in one folder. A
 * file request copies what it needs on the main thread, runs as a job on a single worker in queue
 * order, and returns an Outcome that its answer callback receives on the main thread. Request
 * queues the job, and After times the answer through the world's main-thread queue. Jobs capture
 * no `this`, so the members shared between the threads are the queue and its flags, guarded by
 * mutex_. State and PeekSavedGame bypass the worker and read the folder directly.
 */
#include "platform/desktop/LocalGameServices.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>

#include "engine/core/World.h"
#include "engine/io/FileRead.h"
#include "engine/io/FileWrite.h"
#include "engine/io/Utf8.h"
#include "platform/desktop/AchievementsRecord.h"
#include "platform/desktop/LeaderboardRecord.h"
#include "platform/shared/ServicesOverlay.h"

namespace fs = std::filesystem;

namespace plat {

using Status = eng::SavedGameRequestStatus;

// One shape for every request; a job fills just the fields its answer reads. The worker builds it
// and the main thread reads it once the future is ready, so it needs no lock.
struct LocalGameServices::Outcome {
  Status status = Status::Success;
  bool ok = true;  // achievements and scores
  eng::SavedGameMetadata game;
  // None after a failure, but an empty vector for a saved game that was never written; callers can
  // tell the two apart.
  std::optional<std::vector<uint8_t>> bytes;  // reads
  std::vector<int64_t> scores;                // LoadScores
  std::vector<std::string> ids;               // the achievements unlocked, for the screen
  std::vector<std::string> log;               // lines for the game's log, written on the main thread
};

namespace {

constexpr size_t kMaxPayload = 3 * 1024 * 1024;  // the saved-game service's own cap
constexpr double kWaitForWorker = 0.5;           // seconds the main thread waits for a late answer
constexpr const char* kSavedGameSuffix = ".sav";
constexpr const char* kAchievementsFile = "achievements.json";
constexpr const char* kLeaderboardFile = "leaderboard.json";

// Names stay plain file names: nothing a name holds can reach outside the folder.
bool ValidName(const std::string& name) {
  // The leading-dot test rules out "." and "..", and the character list below has no slash, so
  // "a..b" passes as an ordinary file name while "../b" does not.
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.' && c != '~')
      return false;
  return true;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// lstat looks at the entry itself, so a link gives its own time and not its target's. 5 s and
// 250000000 ns give 5250. An entry that cannot be examined gives 0 and so compares as the oldest
// version.
int64_t ModifiedMs(const fs::path& p) {
  struct ::stat st;
  if (::lstat(p.c_str(), &st) != 0) return 0;
  return int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// The folder exists and is a folder; `error` says why not.
bool EnsureFolder(const fs::path& folder, std::string& error) {
  std::error_code ec;
  // A folder that already exists is not an error here, so jobs can call this before every write.
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    error = "Cloud folder " + folder.string() + " cannot be used: " + (ec ? ec.message() : "not a folder");
    return false;
  }
  return true;
}

bool WriteAtomically(const fs::path& path, const std::string& bytes, std::string& error) {
  if (eng::ReplaceFile(path.string(), bytes, error)) return true;
  error = "Cloud folder: " + error;
  return false;
}

// Missing and Failed are kept apart because they answer differently: a missing saved game is a
// success with no bytes, a failed read is an error.
enum class ReadResult { Ok, Missing, Failed };

// A file of the folder, read only when it is a regular file within the cap. One over the cap is set
// aside (renamed, never deleted, never read) and reads as missing, so the game goes on with what it has;
// a link, FIFO, device or folder under the name is refused and left where it is.
ReadResult ReadFile(const fs::path& path, std::string& out, std::string& error,
                    std::vector<std::string>* log) {
  std::string why;
  switch (eng::ReadWholeFile(path.string(), {.cap = kMaxPayload}, out, &why)) {
    case eng::FileRead::Ok:
      return ReadResult::Ok;
    case eng::FileRead::Missing:
      return ReadResult::Missing;
    case eng::FileRead::TooLarge: {
      const fs::path aside = path.string() + ".unreadable";
      std::error_code ec;
      // Missing is reported only once the rename has worked. If the file is still in place the
      // read fails instead, so the game is not told that no save exists.
      fs::rename(path, aside, ec);
      if (!ec) {
        if (log)
          log->push_back("Cloud folder: " + path.filename().string() + " is larger than " +
                         std::to_string(kMaxPayload) + " bytes; set aside as " + aside.filename().string());
        return ReadResult::Missing;
      }
      error = "Cloud folder: " + why;
      return ReadResult::Failed;
    }
    case eng::FileRead::NotRegular:
      error = "Cloud folder: " + why + "; not read";
      return ReadResult::Failed;
    case eng::FileRead::Failed:
      break;
  }
  error = "Cloud folder: " + why;
  return ReadResult::Failed;
}

// A JSON record of the folder. One that is not readable as a record (not JSON, nested too deep, over the
// cap, or a link, FIFO or device under the record's name) is set aside (renamed, never opened, never
// deleted) and reads as empty, so the services go on and the old bytes stay for a person to look at. None
// when the file is there but cannot be read (permissions, I/O): it must not be written over.
template <class Record>
std::optional<Record> ReadRecord(const fs::path& path, std::vector<std::string>& log) {
  std::string text, why;
  const eng::FileRead read = eng::ReadWholeFile(path.string(), {.cap = kMaxPayload}, text, &why);
  // An empty record lets the first report create the file.
  if (read == eng::FileRead::Missing) return Record{};
  if (read == eng::FileRead::Failed) {
    log.push_back("Cloud folder: " + why);
    // None makes the reporting jobs stop before they write, which keeps the existing file intact.
    return std::nullopt;
  }
  if (read == eng::FileRead::Ok) {
    if (auto record = Record::Parse(text)) return *record;
    why = path.string() + " is not readable";
  }
  // Reached for text that does not parse, a file over the cap and anything that is not a regular
  // file. The rename frees the name, so the next write starts a new record.
  const fs::path aside = path.string() + ".unreadable";
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec) {
    log.push_back("Cloud folder: " + why + " and cannot be set aside: " + ec.message());
    return std::nullopt;
  }
  // Cuts the folder and its slash off the front of the message, which therefore has to start with
  // the full path: for /c/leaderboard.json the parent has 2 characters, 3 are dropped, and
  // "leaderboard.json is not readable" remains.
  log.push_back("Cloud folder: " + why.substr(path.parent_path().string().size() + 1) + "; set aside as " +
                aside.filename().string());
  return Record{};
}

// The same, for the main thread: nothing is set aside or logged, and only a readable record counts.
template <class Record>
std::optional<Record> PeekRecord(const fs::path& path) {
  std::string text;
  // A missing file gives none here, where ReadRecord gives an empty record.
  if (eng::ReadWholeFile(path.string(), {.cap = kMaxPayload}, text) != eng::FileRead::Ok) return std::nullopt;
  return Record::Parse(text);
}

// Saved-game files that a synced folder made beside the real one: the name, then a non-name
// character (" (conflicted copy ...)", ".sync-conflict-..."), ending in the saved-game suffix.
bool IsVersionOf(const std::string& file, const std::string& name) {
  // For the name "slot1", "slot1 (conflicted copy).sav" matches because a space follows the name,
  // while "slot10.sav" is another saved game. "slot1.sav" itself fails the length test, so the
  // caller adds it separately. That test also keeps the index of the following character in range.
  const std::string suffix = kSavedGameSuffix;
  if (file.size() <= name.size() + suffix.size() || file.compare(0, name.size(), name) != 0) return false;
  if (file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  const unsigned char next = static_cast<unsigned char>(file[name.size()]);
  return !std::isalnum(next) && next != '_' && next != '-';
}

}  // namespace

LocalGameServices::LocalGameServices(Config config, eng::World& world)
    : config_(std::move(config)), world_(world), overlay_(std::make_unique<ServicesOverlay>(world)) {
  // Started in the body, when the mutex, the queue and the flags that the loop uses are all
  // constructed.
  worker_ = std::thread([this] { WorkerLoop(); });
}

// The flag is set under the lock so that the worker cannot miss it between testing its condition
// and going to sleep. The join then lasts until the queue is empty, since WorkerLoop does not
// return earlier.
LocalGameServices::~LocalGameServices() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
  *alive_ = false;
  // Drops the one strong reference, so steps still waiting in the main-thread queue find their
  // weak pointer expired and return without touching this object. The answers of requests still
  // pending are not called.
  alive_.reset();
}

// Matches the exact lower-case words; on any other text `out` keeps its value.
bool LocalGameServices::ParseSignIn(const std::string& text, SignIn& out) {
  if (text == "succeed")
    out = SignIn::Succeed;
  else if (text == "fail")
    out = SignIn::Fail;
  else if (text == "never")
    out = SignIn::Never;
  else
    return false;
  return true;
}

// Does not check the name: the methods here that open the file test ValidName themselves before
// they use the path.
std::string LocalGameServices::SavedGamePath(const std::string& filename) const {
  return (fs::path(config_.folder) / (filename + kSavedGameSuffix)).string();
}

// Called by After, Request and the steps they post, not by jobs, so the worker stays away from the
// world.
double LocalGameServices::Now() const {
  return world_.time.unscaledTime;
}

// ---- hand-off ----

void LocalGameServices::After(double delay, std::function<void()> fn) {
  struct Timed {
    double due;
    std::function<void()> fn;
  };
  // The due time is fixed once, at the call. With a delay of 0.05 at time 2.00 it is 2.05: checks
  // at 2.02 and 2.04 post the step again and the one at 2.06 runs `fn`. Even a delay of 0 goes
  // through the queue, so `fn` does not run inside After itself.
  auto timed = std::make_shared<Timed>(Timed{Now() + delay, std::move(fn)});
  // Posted again each frame until due: the queue runs what was posted before a drain, so this
  // costs one check a frame.
  auto step = std::make_shared<std::function<void()>>();
  std::weak_ptr<bool> alive = alive_;
  // A step holding a strong pointer to itself would form a cycle and leak. The posted closure owns
  // it instead, and it is freed once no post refers to it.
  std::weak_ptr<std::function<void()>> weakStep = step;
  *step = [this, alive, timed, weakStep] {
    // Has to come before any use of `this`, which may be gone by now.
    if (alive.expired()) return;
    if (Now() < timed->due) {
      if (auto s = weakStep.lock()) world_.mainThread.Post([s] { (*s)(); });
      return;
    }
    timed->fn();
  };
  world_.mainThread.Post([step] { (*step)(); });
}

void LocalGameServices::Request(double delay, Job job, std::function<void(Outcome&)> answer) {
  // std::function needs a copyable callable and packaged_task can only be moved, hence the shared
  // pointer. The task also stores an exception thrown by the job in the future, which keeps it out
  // of WorkerLoop.
  auto task = std::make_shared<std::packaged_task<Outcome()>>(std::move(job));
  // Shared because the future is captured by lambdas that std::function has to be able to copy.
  std::shared_future<Outcome> result = task->get_future().share();
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back([task] { (*task)(); });
  }
  wake_.notify_one();
  // Taken at the request, so the timeout counts the answer delay and the time spent in the queue
  // as well.
  const double started = Now();
  After(delay, [this, result, answer, started] {
    // On time the worker is long done; a slow folder gets a short wait, then a check each frame.
    auto poll = std::make_shared<std::function<void(bool)>>();
    // Weak for the same reason as the step in After. The poll runs only inside a function that
    // After calls, so `this` has been checked by then.
    std::weak_ptr<std::function<void(bool)>> weakPoll = poll;
    *poll = [this, result, answer, started, weakPoll](bool first) {
      // The first check may block the main thread for up to kWaitForWorker, which keeps the answer
      // on its expected frame when the folder is a little slow. Later checks do not wait, so a
      // very slow folder costs one stall and not one per frame.
      const auto wait =
          first ? std::chrono::duration<double>(kWaitForWorker) : std::chrono::duration<double>(0);
      if (result.wait_for(wait) == std::future_status::ready) {
        Outcome out = result.get();
        // Jobs cannot write to the world's log from the worker, so their lines are written here,
        // ahead of the answer.
        for (const std::string& line : out.log) world_.log.Info(line);
        answer(out);
        return;
      }
      // Gives up on the answer, not on the job: it still runs on the worker, so a commit answered
      // with TimeoutError may reach the folder later. Its log lines are dropped with its result.
      if (Now() - started > kAnswerTimeout) {
        Outcome late;
        late.status = Status::TimeoutError;
        late.ok = false;
        world_.log.Info("Cloud folder: no answer within " + std::to_string(int(kAnswerTimeout)) + " s");
        answer(late);
        return;
      }
      if (auto p = weakPoll.lock()) After(0.0, [p] { (*p)(false); });
    };
    (*poll)(true);
  });
}

void LocalGameServices::WorkerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // The condition is tested before sleeping, so a job queued while the previous one ran is
    // picked up without another notification.
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and every queued job has run
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // Set before the lock is released; otherwise WaitIdle could see an empty queue while the last
    // job is still running.
    busy_ = true;
    // Released during the file work so that the main thread can queue requests without waiting for
    // the disk.
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

// Covers file work only: answers may still be waiting for the main thread to run them. A job must
// not call this, because busy_ stays true until that job returns.
void LocalGameServices::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

// ---- sign-in ----

void LocalGameServices::Authenticate(std::function<void(bool)> answer) {
  // A repeated call when signed in uses the shorter general delay, whatever outcome is configured.
  if (signedIn_) {
    After(config_.answerDelay, [answer] { answer(true); });
    return;
  }
  switch (config_.signIn) {
    case SignIn::Succeed:
      After(config_.signInDelay, [this, answer] {
        // Two calls made before the first one answers both succeed, but the sign-in is logged
        // once.
        if (!signedIn_) world_.log.Info("Game services: signed in");
        signedIn_ = true;
        answer(true);
      });
      break;
    case SignIn::Fail:
      After(config_.signInDelay, [this, answer] {
        world_.log.Info("Game services: sign-in failed");
        answer(false);
      });
      break;
    case SignIn::Never:
      // The sign-in screen is left open: no answer ever comes.
      if (!signInPending_) world_.log.Info("Game services: sign-in is waiting for the player");
      // Keeps repeated attempts from logging the line again; `answer` is dropped uncalled.
      signInPending_ = true;
      break;
  }
}

// ---- saved games ----

void LocalGameServices::OpenWithAutomaticConflictResolution(const std::string& filename, eng::DataSource,
                                                            eng::ConflictResolutionStrategy strategy,
                                                            OpenAnswer answer) {
  // Every read goes to the folder itself: there is no cache to read from.
  const bool signedIn = signedIn_;
  const std::string folder = config_.folder;
  // Sign-in state is the one at the time of the call: a request made before the sign-in answers
  // gets AuthenticationError, even if the sign-in completes before this answer arrives.
  Request(
      config_.answerDelay,
      [signedIn, folder, filename, strategy] {
        Outcome out;
        out.game.filename = filename;
        // The comma expression sets the status and then yields `out`, so a refusal fits in one
        // return; the other jobs do the same.
        if (!signedIn) return (out.status = Status::AuthenticationError, out);
        if (!ValidName(filename)) {
          out.log.push_back("Cloud folder: not a saved-game name: " + eng::ToValidUtf8(filename));
          return (out.status = Status::BadInputError, out);
        }
        std::string error;
        if (folder.empty() || !EnsureFolder(folder, error)) {
          out.log.push_back(folder.empty() ? "Cloud folder: none configured" : error);
          return (out.status = Status::InternalError, out);
        }
        const fs::path main = fs::path(folder) / (filename + kSavedGameSuffix);
        // Versions a synced folder left beside the saved game: the strategy picks one, the others
        // are renamed aside, never deleted.
        std::vector<fs::path> versions;
        std::error_code ec;
        // Added here because IsVersionOf does not match the plain name, so the saved game is
        // listed once.
        if (fs::exists(main, ec)) versions.push_back(main);
        for (const auto& e : fs::directory_iterator(folder, ec))
          if (e.symlink_status(ec).type() == fs::file_type::regular &&
              IsVersionOf(e.path().filename().string(), filename))
            versions.push_back(e.path());
        if (versions.size() > 1) {
          // The two strategies named below both pick the newest file by modification time; any
          // other keeps the plain-named file when there is one. The comparison is strict, so on
          // equal times the earlier candidate stays, and the plain-named file comes first.
          fs::path keep = main;
          if (strategy == eng::ConflictResolutionStrategy::UseMostRecentlySaved ||
              strategy == eng::ConflictResolutionStrategy::UseLongestPlaytime || !fs::exists(main, ec))
            for (const fs::path& v : versions)
              if (!fs::exists(keep, ec) || ModifiedMs(v) > ModifiedMs(keep)) keep = v;
          // The losers move first, because renaming the winner onto a name still in use would
          // replace that file. If slot1.sav has time 1000 and its copy 3000, slot1.sav becomes
          // slot1.sav.superseded and the copy becomes slot1.sav. The new ending is not the
          // saved-game suffix, so later opens pass over these files.
          for (const fs::path& v : versions)
            if (v != keep) fs::rename(v, v.string() + ".superseded", ec);
          if (keep != main) fs::rename(keep, main, ec);
          out.log.push_back("Cloud folder: " + std::to_string(versions.size()) + " versions of " + filename +
                            "; kept " + keep.filename().string());
        }
        // ReadBinaryData and CommitUpdate refuse metadata without this flag, so an open has to
        // come first.
        out.game.isOpen = true;
        // 0 marks a name that has no file yet; opening does not create one.
        out.game.lastModifiedMs = fs::exists(main, ec) ? ModifiedMs(main) : 0;
        return out;
      },
      [answer](Outcome& out) { answer(out.status, out.game); });
}

void LocalGameServices::ReadBinaryData(const eng::SavedGameMetadata& game, ReadAnswer answer) {
  const bool signedIn = signedIn_;
  const std::string path = SavedGamePath(game.filename);
  // The metadata comes back from the caller, so its name is checked again and not assumed to be
  // the one that was opened.
  const bool open = game.isOpen && ValidName(game.filename) && !config_.folder.empty();
  Request(
      config_.answerDelay,
      [signedIn, open, path] {
        Outcome out;
        if (!signedIn) return (out.status = Status::AuthenticationError, out);
        if (!open) return (out.status = Status::BadInputError, out);
        std::string text, error;
        switch (ReadFile(path, text, error, &out.log)) {
          case ReadResult::Missing:
            // Status stays Success, so a new player's first read is not an error.
            out.bytes.emplace();
            break;  // never written: an empty payload
          case ReadResult::Failed:
            out.log.push_back(error);
            out.status = Status::InternalError;
            break;
          case ReadResult::Ok:
            out.bytes.emplace(text.begin(), text.end());
            break;
        }
        return out;
      },
      [answer](Outcome& out) { answer(out.status, out.bytes); });
}

void LocalGameServices::CommitUpdate(const eng::SavedGameMetadata& game, const eng::SavedGameMetadataUpdate&,
                                     std::vector<uint8_t> data, OpenAnswer answer) {
  const bool signedIn = signedIn_;
  const std::string path = SavedGamePath(game.filename);
  const bool open = game.isOpen && ValidName(game.filename) && !config_.folder.empty();
  const std::string folder = config_.folder;
  // Shared so that copying the job copies a pointer and not up to 3 MB of data.
  auto payload = std::make_shared<std::string>(data.begin(), data.end());
  eng::SavedGameMetadata written = game;
  Request(
      config_.answerDelay,
      [signedIn, open, path, folder, payload, written]() mutable {
        Outcome out;
        out.game = written;
        if (!signedIn) return (out.status = Status::AuthenticationError, out);
        if (!open) return (out.status = Status::BadInputError, out);
        // The same cap as for reading: a larger file would be set aside as unreadable at the next
        // read.
        if (payload->size() > kMaxPayload) {
          out.log.push_back("Cloud folder: a saved game holds at most " + std::to_string(kMaxPayload) +
                            " bytes");
          return (out.status = Status::BadInputError, out);
        }
        std::string error;
        // The folder may have gone since the open, so it is made again if needed; the write is
        // skipped when that fails.
        if (!EnsureFolder(folder, error) || !WriteAtomically(path, *payload, error)) {
          out.log.push_back(error);
          return (out.status = Status::InternalError, out);
        }
        // Read back from the file, so the metadata holds the time that a later open will compare.
        out.game.lastModifiedMs = ModifiedMs(path);
        return out;
      },
      [answer](Outcome& out) { answer(out.status, out.game); });
}

// Reads on the calling thread without asking for a sign-in. A commit still queued on the worker is
// not seen; call WaitIdle first where that matters.
std::optional<std::string> LocalGameServices::PeekSavedGame(const std::string& filename) const {
  if (!ValidName(filename) || config_.folder.empty()) return std::nullopt;
  std::string text;
  if (eng::ReadWholeFile(SavedGamePath(filename), {.cap = kMaxPayload}, text) != eng::FileRead::Ok)
    return std::nullopt;
  return eng::ToValidUtf8(text);
}

// ---- achievements and leaderboards ----

void LocalGameServices::ReportProgress(const std::string& achievementId, double percent,
                                       std::function<void(bool)> answer) {
  const bool signedIn = signedIn_;
  const std::string folder = config_.folder;
  Request(
      config_.answerDelay,
      [signedIn, folder, achievementId, percent] {
        Outcome out;
        // Starts as a failure, so each early return below reports one unless it says otherwise.
        out.ok = false;
        if (!signedIn || achievementId.empty() || folder.empty()) return out;
        std::string error;
        if (!EnsureFolder(folder, error)) return (out.log.push_back(error), out);
        const fs::path path = fs::path(folder) / kAchievementsFile;
        // Reading, changing and writing back needs no file lock within this object, because its
        // single worker runs one job at a time.
        std::optional<AchievementsRecord> record = ReadRecord<AchievementsRecord>(path, out.log);
        if (!record) return out;
        // Partial progress is accepted but not stored: 99.5 answers true and writes nothing. A
        // repeated unlock also succeeds and keeps its first time.
        if (percent < 100.0 || record->Has(achievementId)) return (out.ok = true, out);
        record->unlocked.push_back({achievementId, NowMs()});
        out.ok = WriteAtomically(path, record->ToJson(), error);
        if (!out.ok) out.log.push_back(error);
        return out;
      },
      [answer](Outcome& out) {
        if (answer) answer(out.ok);
      });
}

void LocalGameServices::ReportScore(int64_t score, const std::string& leaderboardId,
                                    std::function<void(bool)> answer) {
  const bool signedIn = signedIn_;
  const std::string folder = config_.folder;
  Request(
      config_.answerDelay,
      [signedIn, folder, leaderboardId, score] {
        Outcome out;
        out.ok = false;
        if (!signedIn || leaderboardId.empty() || folder.empty()) return out;
        std::string error;
        if (!EnsureFolder(folder, error)) return (out.log.push_back(error), out);
        const fs::path path = fs::path(folder) / kLeaderboardFile;
        std::optional<LeaderboardRecord> record = ReadRecord<LeaderboardRecord>(path, out.log);
        if (!record) return out;
        // The file is rewritten even for a score too low for the list, since the board's last
        // score changes with each report.
        record->Add(leaderboardId, score, kBestScoresKept);
        out.ok = WriteAtomically(path, record->ToJson(), error);
        if (!out.ok) out.log.push_back(error);
        return out;
      },
      [answer](Outcome& out) {
        if (answer) answer(out.ok);
      });
}

void LocalGameServices::LoadScores(const std::string& leaderboardId,
                                   std::function<void(const std::vector<int64_t>&)> answer) {
  const bool signedIn = signedIn_;
  const std::string folder = config_.folder;
  Request(
      config_.answerDelay,
      [signedIn, folder, leaderboardId] {
        Outcome out;
        // The answer has no error channel: signed out, no folder, an unreadable file, an unknown
        // board and a timeout all arrive as an empty list.
        if (signedIn && !folder.empty()) {
          const LeaderboardRecord record =
              ReadRecord<LeaderboardRecord>(fs::path(folder) / kLeaderboardFile, out.log)
                  .value_or(LeaderboardRecord{});
          if (auto board = record.boards.find(leaderboardId); board != record.boards.end())
            out.scores = board->second.best;
        }
        return out;
      },
      [answer](Outcome& out) { answer(out.scores); });
}

void LocalGameServices::ShowAchievementsUI() {
  const std::string folder = config_.folder;
  Request(
      config_.answerDelay,
      [folder] {
        Outcome out;
        if (!folder.empty())
          out.ids = ReadRecord<AchievementsRecord>(fs::path(folder) / kAchievementsFile, out.log)
                        .value_or(AchievementsRecord{})
                        .Ids();
        return out;
      },
      [this](Outcome& out) {
        // Runs in the answer and not in the job, so the followers callback and the overlay are
        // used on the main thread, with the count as it is when the screen opens.
        const eng::GameServicesScreen s =
            AchievementScreen(config_.milestones, out.ids, config_.followers ? config_.followers() : 0);
        overlay_->Show(s.title, s.summary, s.rows);
        world_.log.Info("Game services: achievements shown (" + std::to_string(out.ids.size()) +
                        " unlocked)");
      });
}

void LocalGameServices::ShowLeaderboardUI() {
  const std::string folder = config_.folder;
  // Every board the folder holds is the game's one leaderboard under one of its two ids.
  Request(
      config_.answerDelay,
      [folder] {
        Outcome out;
        if (folder.empty()) return out;
        const LeaderboardRecord record =
            ReadRecord<LeaderboardRecord>(fs::path(folder) / kLeaderboardFile, out.log)
                .value_or(LeaderboardRecord{});
        for (const auto& [name, board] : record.boards)
          out.scores.insert(out.scores.end(), board.best.begin(), board.best.end());
        // Boards may share scores, and equal ones must be neighbours for unique to drop them:
        // {812, 640} and {812, 700} become 812, 700, 640. The cut to kBestScoresKept comes last,
        // so duplicates do not take up places.
        std::sort(out.scores.begin(), out.scores.end(), std::greater<>());
        out.scores.erase(std::unique(out.scores.begin(), out.scores.end()), out.scores.end());
        if (out.scores.size() > kBestScoresKept) out.scores.resize(kBestScoresKept);
        return out;
      },
      [this](Outcome& out) {
        std::vector<std::string> rows;
        // Ranks count from 1: a first score of 812 reads "1.   812 m".
        for (size_t i = 0; i < out.scores.size(); ++i)
          rows.push_back(std::to_string(i + 1) + ".   " + std::to_string(out.scores[i]) + " m");
        const std::string summary = rows.empty() ? "No distance posted yet: run!" : config_.leaderboardTitle;
        overlay_->Show("LEADERBOARD", summary, rows);
        world_.log.Info("Game services: leaderboard shown (" + std::to_string(rows.size()) + " scores)");
      });
}

eng::GameServicesState LocalGameServices::State() const {
  eng::GameServicesState s;
  s.signedIn = signedIn_;
  s.overlayShown = overlay_->shown();
  s.screen = overlay_->screen();
  // Without a folder the stored fields keep their defaults; a record that is missing or does not
  // parse has the same effect below.
  if (config_.folder.empty()) return s;
  // Read straight from the folder: the state is what is stored, not what was meant.
  if (auto record = PeekRecord<AchievementsRecord>(fs::path(config_.folder) / kAchievementsFile))
    s.unlockedAchievements = record->Ids();
  if (auto record = PeekRecord<LeaderboardRecord>(fs::path(config_.folder) / kLeaderboardFile)) {
    // The newest report across boards is kept per board; the game posts to one board at a time.
    for (const auto& [name, board] : record->boards)
      if (board.last) s.lastReportedScore = *board.last;
  }
  return s;
}

}  // namespace plat
