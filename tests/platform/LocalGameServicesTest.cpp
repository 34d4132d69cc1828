/*
 * Runs the desktop game services against real files in a temporary folder, then checks both the
 * answers passed to callbacks and the bytes left on disk. Requests answer later, so a test makes a
 * call, steps the engine with Seconds, and only then looks at what its callback stored. Start has
 * to come first, because it builds the services and registers them with the world. SignIn follows
 * wherever requests are meant to succeed. Some tests call the services directly, while others go
 * through the game's PlayCloudDataManager, which finds them in the same world.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "engine/Engine.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/Widgets.h"
#include "game/run/GameManager.h"
#include "game/services/PlayCloudDataManager.h"
#include "platform/desktop/LocalGameServices.h"
#include "tests/support/Steps.h"

namespace fs = std::filesystem;

namespace {

using Status = eng::SavedGameRequestStatus;
using plat::LocalGameServices;

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists. Binary mode keeps the bytes as they are on disk.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the text is on file before the
// caller goes on. A failed open goes unreported, so the parent folder must already exist.
void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// The local services on a fresh folder, in a bare world stepped at 1/60 s.
class LocalServicesTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the X's in place, which is why the template is a writable array. The cloud
  // folder is only named here, not made; tests that plant files before the services have written
  // anything create it themselves.
  void SetUp() override {
    char tmpl[] = "/tmp/norrik-cloud-XXXXXX";
    root = mkdtemp(tmpl);
    folder = root / "cloud";
    prefs = eng::MakeMemoryStore();
    engine = std::make_unique<eng::Engine>(1, prefs.get());
  }
  // The services go first, while the world they were built on still exists, and the folder goes
  // last, once nothing here uses it. The error_code overload keeps a failed removal from throwing.
  void TearDown() override {
    services.reset();
    engine->world().Clear();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Builds new services and registers them by raw pointer, so each restart has to register again.
  // The new instance is constructed before the assignment drops the old one; a test that wants the
  // old one gone first calls services.reset() beforehand. An empty path means the fixture's own
  // folder.
  LocalGameServices& Start(LocalGameServices::SignIn mode = LocalGameServices::SignIn::Succeed,
                           fs::path where = {}) {
    LocalGameServices::Config c;
    c.folder = (where.empty() ? folder : where).string();
    c.signIn = mode;
    c.milestones = {{"ach-1", "", "100 followers", 100}, {"ach-2", "", "200 followers", 200}};
    // 150 lies between the two milestones: the first (100) is reached and the second (200) is not,
    // which gives the "150 / 200" checked on the achievements screen.
    c.followers = [] { return int64_t(150); };
    services = std::make_unique<LocalGameServices>(c, engine->world());
    engine->world().SetService<eng::GameServices>(services.get());
    return *services;
  }
  // Waits past the sign-in delay, which is longer than 0.4 s by the sign-in test. A failed ASSERT
  // leaves only this helper: the failure is recorded, but the calling test carries on.
  void SignIn() {
    services->Authenticate([](bool) {});
    Seconds(1.2f);
    ASSERT_TRUE(services->IsAuthenticated());
  }
  // Each frame starts with the worker's file work done, as it is on any healthy disk by the time its
  // answer is due; a loaded test machine's fsync may take longer than the services' short wait.
  void Frames(int n) {
    StepFrames(*engine, n, [this] {
      if (settle && services) services->WaitIdle();
    });
  }
  bool settle = true;
  void Seconds(float s) { Frames(StepsIn(s)); }
  eng::Log& log() { return engine->world().log; }
  // Opens items2 and returns the answer.
  std::pair<Status, eng::SavedGameMetadata> Open(const std::string& name = "items2") {
    // TimeoutError stands for "no answer yet", and the separate flag tells that apart from a real
    // answer with the same status. The callback writes into locals, so the answer has to arrive
    // within the 0.2 s stepped below.
    std::pair<Status, eng::SavedGameMetadata> got{Status::TimeoutError, {}};
    bool answered = false;
    services->OpenWithAutomaticConflictResolution(name, eng::DataSource::ReadNetworkOnly,
                                                  eng::ConflictResolutionStrategy::UseMostRecentlySaved,
                                                  [&](Status s, const eng::SavedGameMetadata& m) {
                                                    got = {s, m};
                                                    answered = true;
                                                  });
    Seconds(0.2f);
    EXPECT_TRUE(answered);
    return got;
  }
  // Takes the metadata that Open returned. Without an answer the result stays TimeoutError, a
  // status no caller here expects, so a missing answer fails the caller's own check.
  Status Commit(const eng::SavedGameMetadata& m, const std::string& text) {
    Status got = Status::TimeoutError;
    services->CommitUpdate(m, {}, std::vector<uint8_t>(text.begin(), text.end()),
                           [&](Status s, const eng::SavedGameMetadata&) { got = s; });
    Seconds(0.2f);
    return got;
  }

  fs::path root, folder;
  // Members are destroyed in reverse order, so the store outlives the engine that holds a raw
  // pointer to it.
  std::unique_ptr<eng::KeyValueStore> prefs;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<LocalGameServices> services;
};

struct SignInCase {
  LocalGameServices::SignIn mode;
  // With answered false, success has to be false too, since no callback sets it.
  bool answered, success;
};

TEST_F(LocalServicesTest, SignInAnswersAsConfiguredAfterItsDelay) {
  const SignInCase cases[] = {{LocalGameServices::SignIn::Succeed, true, true},
                              {LocalGameServices::SignIn::Fail, true, false},
                              {LocalGameServices::SignIn::Never, false, false}};
  for (const SignInCase& c : cases) {
    // Fresh services for each case, so a sign-in from the case before does not carry over.
    Start(c.mode);
    // Counted rather than flagged, so a second answer to one request would fail as well.
    int answers = 0;
    bool success = false;
    services->Authenticate([&](bool ok) {
      ++answers;
      success = ok;
    });
    Seconds(0.4f);
    EXPECT_EQ(answers, 0) << "answered before its delay";
    // Long enough that a count still at zero shows the Never mode stays silent, not merely slow.
    Seconds(15.0f);
    EXPECT_EQ(answers, c.answered ? 1 : 0);
    EXPECT_EQ(success, c.success);
    EXPECT_EQ(services->IsAuthenticated(), c.success);
  }
}

TEST_F(LocalServicesTest, CloudSaveRoundTripsUtf8ThroughTheFolderAndSurvivesARelaunch) {
  Start();
  SignIn();
  auto* cloud = engine->world().CreateObject("PlayGameCloudData")->AddComponent<game::PlayCloudDataManager>();
  // Mixes one-, two- and four-byte UTF-8 characters, so re-encoding or escaping the text on its
  // way to disk would show in the byte comparison.
  const std::string text = R"({"items":"0110","metric":120.5,"gems":40,"note":"Mulțumesc, ßü 🏃"})";
  cloud->SaveToCloud(text);
  Seconds(0.5f);
  EXPECT_FALSE(cloud->isProcessing());
  EXPECT_EQ(ReadAll(folder / "items2.sav"), text);  // the bare UTF-8 bytes
  EXPECT_FALSE(fs::exists(folder / "items2.sav.tmp"));

  // Another launch on the same folder reads it back.
  engine->world().Clear();
  // Clearing the world has already removed the old component, and the old services end here before
  // new ones start on the folder. The engine itself is kept.
  services.reset();
  Start();
  SignIn();
  cloud = engine->world().CreateObject("PlayGameCloudData")->AddComponent<game::PlayCloudDataManager>();
  std::optional<std::string> loaded;
  cloud->LoadFromCloud([&](const std::optional<std::string>& t) { loaded = t; });
  Seconds(0.5f);
  // Compares an optional with a string, so a load that never answered, or answered with nothing,
  // fails too.
  EXPECT_EQ(loaded, text);
}

// A saved game that does not exist yet is no error: the read succeeds with a vector of zero bytes.
// The ASSERT on the optional tells that from an answer without a payload.
TEST_F(LocalServicesTest, NeverWrittenReadsAsAnEmptyPayload) {
  Start();
  SignIn();
  auto [status, game] = Open();
  ASSERT_EQ(status, Status::Success);
  EXPECT_TRUE(game.isOpen);
  std::optional<std::vector<uint8_t>> bytes;
  services->ReadBinaryData(game, [&](Status s, const std::optional<std::vector<uint8_t>>& b) {
    EXPECT_EQ(s, Status::Success);
    bytes = b;
  });
  Seconds(0.2f);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(bytes->empty());
}

TEST_F(LocalServicesTest, RequestsFailWithTheServicesStatuses) {
  Start();
  EXPECT_EQ(Open().first, Status::AuthenticationError);  // signed out
  SignIn();
  // Joined to the folder, this name would land one level up, as outside.sav in root, which is
  // where the next check looks.
  EXPECT_EQ(Open("../outside").first, Status::BadInputError);
  EXPECT_FALSE(fs::exists(root / "outside.sav"));
  // The metadata is built by hand instead of coming from Open, so the commit has to be refused
  // even though the name itself is valid.
  EXPECT_EQ(Commit(eng::SavedGameMetadata{"items2", false, 0}, "x"), Status::BadInputError);  // not opened

  // A folder that cannot be made (its parent is a file: no permission bit lets even root through).
  WriteAll(root / "plain-file", "");
  services.reset();
  Start(LocalGameServices::SignIn::Succeed, root / "plain-file" / "cloud");
  SignIn();
  // Sign-in does not depend on the folder and still succeeds; the unusable path shows up in the
  // answer to the file request.
  EXPECT_EQ(Open().first, Status::InternalError);
  EXPECT_TRUE(log().Contains("cannot be used"));
}

TEST_F(LocalServicesTest, AFailedCommitIsReportedAndKeepsTheOldSave) {
  Start();
  SignIn();
  auto [status, game] = Open();
  ASSERT_EQ(Commit(game, "old"), Status::Success);
  // The saved game's own name taken by a folder with something in it: the rename over it fails.
  fs::remove(folder / "items2.sav");
  fs::create_directories(folder / "items2.sav" / "blocked");
  // Commits the same opened game a second time. The earlier success did not close it, so the
  // status here comes from the failed rename and not from BadInputError.
  EXPECT_EQ(Commit(game, "new"), Status::InternalError);
  EXPECT_TRUE(log().Contains("cannot replace"));
  // A failed rename must not leave its temporary file behind.
  EXPECT_FALSE(fs::exists(folder / "items2.sav.tmp"));
  fs::remove_all(folder / "items2.sav");
  WriteAll(folder / "items2.sav", "old");
  // And through the transport: the player's text is not written, the log names the status.
  auto* cloud = engine->world().CreateObject("PlayGameCloudData")->AddComponent<game::PlayCloudDataManager>();
  fs::remove(folder / "items2.sav");
  fs::create_directories(folder / "items2.sav" / "blocked");
  cloud->SaveToCloud("new");
  Seconds(0.5f);
  EXPECT_TRUE(log().Contains("Error Saving InternalError"));
  // A failed save has to end the processing state just as a successful one does.
  EXPECT_FALSE(cloud->isProcessing());
}

// What a synced folder may hold under the game's names: each is refused at once with a log line (nothing
// blocks, so shutdown never waits on it), never written through, and never read past the cap.
struct HostileFile {
  const char* what;
  // Gets an empty, existing folder and the path of a file beyond it, whose contents must come
  // through unchanged.
  std::function<void(const fs::path& folder, const fs::path& outside)> plant;
  Status read;           // ReadBinaryData's answer
  // An empty string means the log is not checked.
  const char* logLine;   // what the log says
  const char* setAside;  // the name it is moved to, if any
};

// ftruncate sets the length without writing data, so a 2500 MiB file takes almost no disk space
// and reads as zeros. Callers widen 2500 to off_t before multiplying, because 2,621,440,000 does
// not fit a 32-bit int.
void Sparse(const fs::path& p, off_t size) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

TEST_F(LocalServicesTest, HostileSavedGameFilesAreRefusedAtOnceAndNeverWrittenThrough) {
  // A link or FIFO under the save's own name is refused with InternalError and left in place. An
  // oversized file is moved aside and the read succeeds. A link under the temporary name does not
  // affect reading at all; it matters to the commit that follows.
  const HostileFile cases[] = {
      {"a FIFO",
       [](const fs::path& f, const fs::path&) { ASSERT_EQ(mkfifo((f / "items2.sav").c_str(), 0644), 0); },
       Status::InternalError, "items2.sav is a FIFO; not read", nullptr},
      {"a link to /dev/zero",
       [](const fs::path& f, const fs::path&) { fs::create_symlink("/dev/zero", f / "items2.sav"); },
       Status::InternalError, "items2.sav is a link; not read", nullptr},
      {"a link to a file elsewhere",
       [](const fs::path& f, const fs::path& out) { fs::create_symlink(out, f / "items2.sav"); },
       Status::InternalError, "items2.sav is a link; not read", nullptr},
      {"a temporary name linked elsewhere",
       [](const fs::path& f, const fs::path& out) {
         WriteAll(f / "items2.sav", "{}");
         fs::create_symlink(out, f / "items2.sav.tmp");
       },
       Status::Success, "", nullptr},
      {"over the cap",
       [](const fs::path& f, const fs::path&) { Sparse(f / "items2.sav", off_t(2500) * 1024 * 1024); },
       Status::Success, "items2.sav is larger than 3145728 bytes; set aside as items2.sav.unreadable",
       "items2.sav.unreadable"},
  };
  Start();
  SignIn();
  const fs::path outside = root / "passwd";
  for (const HostileFile& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the folder under running services, so they have to cope with files changing between
    // requests. remove_all deletes a link itself, not its target.
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteAll(outside, "root:x:0:0");
    c.plant(folder, outside);
    // Two cases expect the same "is a link" line, so lines from an earlier case must be gone
    // before this one is checked.
    log().Drain();
    auto [status, game] = Open();
    // Opening succeeds in every case; a refusal only comes with the read.
    ASSERT_EQ(status, Status::Success);
    std::optional<Status> got;
    std::optional<std::vector<uint8_t>> bytes;
    services->ReadBinaryData(
        game, [&](Status s, const std::optional<std::vector<uint8_t>>& b) { got = s, bytes = b; });
    Seconds(0.2f);
    ASSERT_TRUE(got);  // answered on time: nothing blocked
    EXPECT_EQ(*got, c.read);
    if (c.read == Status::Success) {
      // The limit fits the two bytes of "{}" and shows that an oversized file does not come back
      // cut off at the cap.
      EXPECT_LE(bytes->size(), 2u);
    }
    if (*c.logLine) {
      EXPECT_TRUE(log().Contains(c.logLine)) << testing::PrintToString(log().Pending());
    }
    if (c.setAside) {
      EXPECT_TRUE(fs::exists(folder / c.setAside));
    }
    // A file that the read refuses must not be available through the peek either. For the readable
    // cases this check passes whatever the peek returns.
    EXPECT_FALSE(services->PeekSavedGame("items2") && c.read != Status::Success);
    ASSERT_EQ(Commit(game, R"({"gems":3})"), Status::Success);
    EXPECT_EQ(ReadAll(outside), "root:x:0:0");
    // symlink_status looks at the name itself. A plain status call would follow a link left in
    // place and report the type of its target.
    EXPECT_EQ(fs::symlink_status(folder / "items2.sav").type(), fs::file_type::regular);
    EXPECT_EQ(ReadAll(folder / "items2.sav"), R"({"gems":3})");
  }
}

TEST_F(LocalServicesTest, HostileRecordsAreSetAsideAndTheGameWritesItsOwnCompactRecord) {
  // deep(3) gives "[[[]]]". The brackets balance, so the nesting depth alone makes the record
  // unreadable; at 70000 levels it is about 140 KB, far below the size cap.
  const auto deep = [](int depth) {
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
  };
  struct Case {
    const char* file;
    std::function<void(const fs::path&)> plant;
    const char* logLine;
    bool setAside;
  } cases[] = {
      {"leaderboard.json", [&](const fs::path& p) { WriteAll(p, "{\"board\":" + deep(70000) + "}"); },
       "leaderboard.json is not readable; set aside", true},
      {"achievements.json", [&](const fs::path& p) { WriteAll(p, "{\"unlocked\":" + deep(50000) + "}"); },
       "achievements.json is not readable; set aside", true},
      {"leaderboard.json", [](const fs::path& p) { Sparse(p, off_t(2500) * 1024 * 1024); },
       "leaderboard.json is larger than 3145728 bytes; set aside", true},
      {"leaderboard.json", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       "leaderboard.json is a FIFO; set aside as leaderboard.json.unreadable", true},
      {"achievements.json", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "achievements.json is a link; set aside as achievements.json.unreadable", true},
      // A readable record carrying more than the game's: only the game's own is written back.
      {"leaderboard.json",
       [](const fs::path& p) {
         WriteAll(p, R"({"board":{"best":[900, "x", 1.5],"last":900,"extra":[[[1]]]},"junk":[1,2]})");
       },
       "", false},
  };
  Start();
  SignIn();
  // Unlike a saved game, a record that is a link or FIFO is moved aside too, and the report that
  // ran into it still succeeds by starting a new record.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.logLine);
    fs::remove_all(folder);
    fs::create_directories(folder);
    c.plant(folder / c.file);
    log().Drain();
    bool ok = false;
    if (std::string(c.file) == "leaderboard.json")
      services->ReportScore(120, "board", [&](bool r) { ok = r; });
    else
      services->ReportProgress("ach-1", 100.0, [&](bool r) { ok = r; });
    Seconds(0.3f);
    EXPECT_TRUE(ok);
    if (*c.logLine) {
      EXPECT_TRUE(log().Contains(c.logLine)) << testing::PrintToString(log().Pending());
    }
    EXPECT_EQ(fs::exists(folder / (std::string(c.file) + ".unreadable")), c.setAside);
    const std::string written = ReadAll(folder / c.file);
    EXPECT_EQ(written.find('\n'), std::string::npos) << written;  // compact
    // After a set-aside the list starts over with the new score alone. For the readable record,
    // 900 is kept, "x" and 1.5 are dropped, 120 is added below 900, and last changes from 900 to
    // 120.
    if (std::string(c.file) == "leaderboard.json")
      EXPECT_EQ(written, *c.logLine ? R"({"board":{"best":[120],"last":120}})"
                                    : R"({"board":{"best":[900,120],"last":120}})");
    else
      EXPECT_EQ(written.rfind(R"({"unlocked":[{"id":"ach-1","unlockedAtMs":)", 0), 0u) << written;
  }
}

TEST_F(LocalServicesTest, OpenKeepsTheMostRecentVersionASyncedFolderLeft) {
  Start();
  SignIn();
  fs::create_directories(folder);
  WriteAll(folder / "items2.sav", "older");
  // Shares the prefix "items2" but is a different saved game, so matching copies by prefix alone
  // would wrongly pick it up.
  WriteAll(folder / "items20.sav", "another game");
  WriteAll(folder / "items2 (conflicted copy).sav", "newer");
  // Files written moments apart could carry nearly equal times; setting this one back an hour
  // makes the conflicted copy clearly the later.
  fs::last_write_time(folder / "items2.sav", fs::file_time_type::clock::now() - std::chrono::hours(1));
  auto [status, game] = Open();
  ASSERT_EQ(status, Status::Success);
  EXPECT_EQ(ReadAll(folder / "items2.sav"), "newer");
  EXPECT_EQ(ReadAll(folder / "items2.sav.superseded"), "older");  // set aside, not deleted
  EXPECT_EQ(ReadAll(folder / "items20.sav"), "another game");
  EXPECT_FALSE(fs::exists(folder / "items2 (conflicted copy).sav"));
}

TEST_F(LocalServicesTest, AchievementsAndScoresAreKeptInTheFolder) {
  Start();
  // ok starts out true, so finding it false shows that the callback really delivered a refusal.
  bool answered = false, ok = true;
  services->ReportProgress("ach-1", 100.0, [&](bool r) { answered = true, ok = r; });
  Seconds(0.2f);
  EXPECT_TRUE(answered);
  EXPECT_FALSE(ok);  // signed out: not reported
  SignIn();
  // Reports are made back to back without stepping between them. The repeated ach-2 must be listed
  // once, in the place of its first report.
  for (const char* id : {"ach-2", "ach-1", "ach-2"}) services->ReportProgress(id, 100.0, [](bool) {});
  for (int64_t s : {120, 480, 300, 480}) services->ReportScore(s, "board", [](bool) {});
  Seconds(0.3f);
  const eng::GameServicesState state = services->State();
  EXPECT_EQ(state.unlockedAchievements, (std::vector<std::string>{"ach-2", "ach-1"}));
  EXPECT_EQ(state.lastReportedScore, 480);
  std::vector<int64_t> scores;
  services->LoadScores("board", [&](const std::vector<int64_t>& s) { scores = s; });
  Seconds(0.2f);
  // Highest first, with the repeated 480 held once.
  EXPECT_EQ(scores, (std::vector<int64_t>{480, 300, 120}));
}

TEST_F(LocalServicesTest, AnUnreadableAchievementsFileIsSetAsideAndReported) {
  Start();
  SignIn();
  fs::create_directories(folder);
  WriteAll(folder / "achievements.json", "{\"unlocked\": [ {\"id\": \"ach");  // cut short
  services->ReportProgress("ach-1", 100.0, [](bool) {});
  Seconds(0.2f);
  EXPECT_TRUE(log().Contains("achievements.json is not readable"));
  EXPECT_EQ(ReadAll(folder / "achievements.json.unreadable"), "{\"unlocked\": [ {\"id\": \"ach");
  // The report that found the damaged file is not lost: it becomes the first entry of the new
  // record.
  EXPECT_EQ(services->State().unlockedAchievements, std::vector<std::string>{"ach-1"});
}

TEST_F(LocalServicesTest, ScreensAreOverlaysWithACloseButton) {
  Start();
  SignIn();
  services->ReportProgress("ach-1", 100.0, [](bool) {});
  Seconds(0.2f);
  services->ShowAchievementsUI();
  Seconds(0.2f);
  EXPECT_TRUE(services->State().overlayShown);
  eng::GameObject* close = engine->world().Find("OverlayCloseButton");
  ASSERT_NE(close, nullptr);
  bool listed = false;
  // The overlay's rows are ordinary Text objects in the world, so one match among all of them is
  // enough.
  for (eng::Text* t : engine->world().FindObjectsOfType<eng::Text>())
    listed |= t->text == "100 followers   UNLOCKED";
  EXPECT_TRUE(listed);
  const std::optional<eng::GameServicesScreen> screen = services->State().screen;
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->summary, "1 of 2 unlocked   next: 150 / 200 followers");
  EXPECT_EQ(screen->rows.at(1), "200 followers   locked   150 / 200");
  EXPECT_TRUE(close->GetComponent<eng::Button>()->Click());
  // Closing takes effect by the next frame. The close pointer must not be used after this, since
  // its object leaves the world.
  Frames(1);
  EXPECT_FALSE(services->State().overlayShown);
  EXPECT_EQ(engine->world().Find("OverlayCloseButton"), nullptr);
}

}  // namespace
