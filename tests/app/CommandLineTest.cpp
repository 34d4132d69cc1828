// The real binary under every documented command-line option and config key: a valid value reaches what it
// configures in the running game, a bad one is a usage fault (status 2, a message, nothing started).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ConfigFile.h"
#include "app/Options.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;

// The result of one launch of the binary, filled by Launcher::Launch after the process has ended,
// so both streams are complete when a check reads them.
struct Ran {
  // Stays negative unless the shell that ran the game exited by itself, so it can't be mistaken
  // for 0 or for the usage fault's 2.
  int status = -1;
  std::string out, err;
  // The JSON lines of standard output (dumps, the autoplay report).
  std::vector<nlohmann::json> Json() const {
    // A line counts as JSON when its first character is '{'; other output between dumps is
    // skipped. A line that starts so but is malformed makes parse throw, which fails the test
    // instead of hiding a broken dump.
    std::vector<nlohmann::json> lines;
    std::istringstream s(out);
    for (std::string l; std::getline(s, l);)
      if (!l.empty() && l[0] == '{') lines.push_back(nlohmann::json::parse(l));
    return lines;
  }
};

// A file that can't be opened reads as an empty string, so callers that need content must check
// for it: PngSize tests the length, and the audio check asserts a minimum number of samples.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the text is on disk before a launch that follows reads it.
void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Replaces each occurrence, going on after the inserted text, so a replacement that contains
// `from` is not expanded again. `from` must not be empty: an empty string is found at each
// position and the loop would not end.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
    s.replace(at, from.size(), to);
  return s;
}

// Width and height of a PNG, from its header.
std::pair<int, int> PngSize(const fs::path& p) {
  // The 8-byte signature, a 4-byte length and the 4-byte chunk name put the width at offset 16 and
  // the height at 20, so 24 bytes are needed. Anything shorter or without "PNG" at bytes 1 to 3
  // gives {0, 0}, which no test expects, so a screenshot that was not written fails the
  // comparison.
  const std::string b = ReadAll(p);
  if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return {0, 0};
  // PNG stores numbers with the highest byte first: 00 00 01 40 is 1 * 256 + 64 = 320. Each char
  // goes through uint8_t first, since a signed char of 0x80 or more would otherwise fill the upper
  // bits with ones.
  auto be32 = [&](size_t at) {
    return int((uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
               (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3])));
  };
  return {be32(16), be32(20)};
}

// A folder of its own per test, a local web server (a time service and an analytics collector), and the
// binary started in that folder with the test drivers for video and sound. Its preferences never reach the
// player's own: the XDG folder is inside the test's folder too.
class Launcher : public ::testing::Test {
 public:
  // Prepares the folder, then the routes, then starts the server. The folder name holds the
  // process id, so test processes running side by side don't share one, and the test name, whose
  // '/' (present in parameterised tests) would otherwise create nested folders. Whatever an
  // earlier process with the same id left there is removed first.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir =
        fs::temp_directory_path() /
        Replace(Replace("norrik-cli-" + std::to_string(::getpid()) + "-" + info->name(), "/", "-"), ".", "-");
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The handlers run on the server's own threads while the test thread waits in Launch or reads
    // the results, so each takes `m` before it touches the fixture's members.
    server.server.Get("/UnixTime/tounix", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> l(m);
      ++timeRequests;
      res.set_content("1767139200", "text/plain");  // 2025-12-31 in UTC: day 365
    });
    // Parsing without exceptions turns a malformed body into a discarded value, for which
    // is_object() is false: its events are skipped, but the request is still answered and its
    // Authorization header recorded. An event without a name is kept as "?", so it shows up in a
    // comparison instead of vanishing.
    server.server.Post("/track", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> l(m);
      auth.push_back(req.get_header_value("Authorization"));
      const auto body = nlohmann::json::parse(req.body, nullptr, false);
      if (body.is_object() && body["batch"].is_array())
        for (const auto& e : body["batch"]) collected.push_back(e.value("event", "?"));
      res.set_content("{\"status\":1}", "application/json");
    });
    // Enough of the game server for a sign-in: a device gets an account.
    server.server.Post("/v1/session", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> l(m);
      const auto body = nlohmann::json::parse(req.body, nullptr, false);
      if (body.is_object() && body["device"].is_string()) sessionDevices.push_back(body["device"]);
      res.set_content(R"({"account":"a1","token":"t0k3n","name":"","expires_in":2592000})",
                      "application/json");
    });
    // Comes after the routes, which must be in place before the first request, and before any
    // Launch, because Fill needs the server's URL.
    server.Start();
  }
  // The server still runs here and stops later, when the members are destroyed. That is fine for
  // the folder, since the handlers write to memory and not to files.
  void TearDown() override { fs::remove_all(dir); }

  // {dir} and {server} stand for the test's folder and the local server's base URL.
  std::string Fill(const std::string& text) const {
    // Works once SetUp has run. The tables of cases are built before a test has a folder or a
    // server, so they carry the placeholders and are filled in at launch.
    return Replace(Replace(text, "{dir}", dir.string()), "{server}", server.url());
  }

  // Runs the binary with `args`, `input` on its standard input (also kept as {dir}/script.txt) and `env`
  // (NAME=VALUE words) added to its environment.
  Ran Launch(const std::string& args, const std::string& input = "", const std::string& env = "") {
    // The number gives each launch its own input, output and error files, so a check can launch
    // again without overwriting those of the launch it is examining. script.txt, in contrast, is
    // rewritten each time and holds the latest input.
    const std::string n = std::to_string(++launches);
    const fs::path in = dir / ("in" + n), out = dir / ("out" + n), err = dir / ("err" + n);
    WriteAll(in, Fill(input));
    WriteAll(dir / "script.txt", Fill(input));
    // `env` comes after the default variables, and the later assignment of a name wins:
    // SDL_AUDIODRIVER=disk in a case replaces the dummy driver. The arguments go to the shell
    // unquoted, so a case can pass an empty value as '' but must quote anything with a space
    // itself. The game starts after the cd, so relative paths in its arguments mean the test's
    // folder.
    const std::string cmd =
        "cd '" + dir.string() + "' && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy" +
        " XDG_DATA_HOME='" + (dir / "xdg").string() + "' " + Fill(env) + " " + buildpaths::NorrikBinary() +
        " " + Fill(args) + " <'" + in.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
    // Blocks until the game ends; there is no time limit here, so each case must end through its
    // script, --seconds or an error.
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
  }

  // Returns a copy taken under the lock, so the caller can walk it while the server may still be
  // adding events. The mutex is not recursive: don't call this while holding `m`.
  std::vector<std::string> Collected() {
    std::lock_guard<std::mutex> l(m);
    return collected;
  }

  fs::path dir;
  std::mutex m;
  // This counter and the lists below are written by the server's threads under `m`.
  int timeRequests = 0;
  std::vector<std::string> collected, auth, sessionDevices;
  // Launches made so far. It numbers the files of each launch, and TrackWith derives its data
  // folders from it.
  int launches = 0;
  // Last, so it is stopped first: a request still being answered when a case ends writes to the members above.
  LocalHttpServer server;
};

// Game situations a driver script sets up; seed 3 runs into its first obstacle within nine seconds.
const std::string kStore = " --data-dir {dir}/data";
// Built from kStore, so it must stay below it: globals in one source file are initialised from top
// to bottom. The seed is part of the contract with kDeath, whose nine seconds are enough for a
// crash on this track.
const std::string kScript = " --headless --seed 3 --script -" + kStore;
const std::string kWindow = " --autoplay --seconds 0.5" + kStore;  // the window, offscreen
// Ends in exactly one dump, taken two seconds into the run; TrackWith and the --seed case assert
// that count.
const std::string kRunStarted = "wait 2\ntap AcceptTermsButton\ntap PlayButton\nwait 2\ndump\n";
// Has no dump of its own, so a case can go on from the crash with its own taps and choose when to
// dump.
const std::string kDeath = "wait 2\ntap AcceptTermsButton\ntap PlayButton\nwait 9\n";
// Grants 50 coins before the shop is opened, so that the purchase has something to pay with on a
// fresh data folder.
const std::string kPurchase =
    "wait 2\ntap AcceptTermsButton\nsetpref coin int 50\ntap ShopButton\nwait 1\n"
    "tap Deal0\ntap BuyButton\nwait 1\n";

// ---- the config file ----

class ConfigKeyTest;
// Both fixtures are declared ahead because the case structs name them in their callbacks, while
// the fixtures in turn derive from WithParamInterface of those structs.
class OptionTest;

// One row of the table, used for two launches: `config` with `args`, `script` and `env` must work
// and pass `check`, then `invalid` alone must be refused with `message`. The strings may hold
// {dir} and {server}. A key may have several rows, as render.scale does for a number and for
// "auto".
struct KeyCase {
  const char* key;     // "section.key", as ConfigFile::kKeys and the README name it
  std::string config;  // a file setting it to a valid value
  std::string args;    // how the game runs besides --config
  std::string script;  // standard input
  std::function<void(ConfigKeyTest&, const Ran&)> check;  // what the value changed in the game
  std::string invalid;  // the key with a value of the wrong type or out of its range
  const char* message;  // what the usage fault says
  std::string env = "";
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.key;
}

class ConfigKeyTest : public Launcher, public ::testing::WithParamInterface<KeyCase> {
 public:
  // The track a run starts on, which the seed lays; each launch on a fresh data folder.
  nlohmann::json TrackWith(const std::string& args) {
    // The folder takes the count before Launch raises it: after the case's own launch it is data1,
    // then data2. None of these is the plain "data" of kStore, so no saved progress carries over
    // and the seed is what differs between the tracks compared.
    const Ran r =
        Launch("--headless --script - --data-dir {dir}/data" + std::to_string(launches) + args, kRunStarted);
    const auto lines = r.Json();
    // An EXPECT, because ASSERT returns without a value and can't be used in a function that has
    // to return one. The null returned on failure then fails the caller's comparison too.
    EXPECT_EQ(lines.size(), 1u) << r.err;
    return lines.empty() ? nlohmann::json() : lines[0]["track"];
  }
  // Samples the game wrote to SDL's disk sound driver (32-bit float).
  std::vector<float> Samples() {
    // Rounds down to whole samples: 10 bytes give 2 floats, and 8 bytes are copied. The copy
    // avoids reading floats through a char buffer that need not be aligned for them. If the driver
    // wrote no file, the result is empty.
    const std::string bytes = ReadAll(dir / "sound.raw");
    std::vector<float> s(bytes.size() / sizeof(float));
    std::memcpy(s.data(), bytes.data(), s.size() * sizeof(float));
    return s;
  }
  // The events of the launch just made reach the collector: those it did not upload yet (its flush waits
  // seconds of real time, which a headless run hardly takes) are in the queue file and go from the next
  // launch, a window, which runs in real time. Returns them, in order.
  std::vector<std::string> Delivered() {
    // Joins what the collector has with what is still queued, in that order, which is the order in
    // which the collector should end up holding them. Reads valid.toml again, so it belongs in a
    // check of ConfigKeyTest, which writes that file first.
    std::vector<std::string> events = Collected();
    std::istringstream in(ReadAll(dir / "data" / "analytics-queue.jsonl"));
    for (std::string l; std::getline(in, l);) events.push_back(nlohmann::json::parse(l)["event"]);
    EXPECT_FALSE(events.empty()) << "the purchase sent its events";
    // More events than were collected means that some are still in the queue. With one collected
    // and two queued, `events` has 3 and the collector 1, so a second launch on the same data
    // folder is needed; with an empty queue it is skipped.
    if (events.size() > Collected().size()) {
      const Ran window = Launch("--config {dir}/valid.toml --autoplay --seconds 4" + kStore);
      EXPECT_EQ(window.status, 0) << window.err;
    }
    return events;
  }
};

const std::string kShopDay = "wait 2\ntap AcceptTermsButton\ntap ShopButton\nwait 0.2\nwaitweb\ndump\n";
// Dumps half a second after the ad is started, while one of two seconds is still showing.
const std::string kWatchAd = kDeath + "tap WatchAdButton\nwait 0.5\ndump\n";
// Waits 2.2 s so that a two-second ad has run out and can be closed. The two dumps come 0.6 s and
// 2.6 s after the close, one on each side of a reward that arrives late.
const std::string kAdClosed =
    kDeath + "tap WatchAdButton\nwait 2.2\ntap AdCloseButton\nwait 0.6\ndump\nwait 2\ndump\n";

// Takes the last JSON line, so a script may dump on the way. Finding none is reported with the
// game's error output, which usually tells why the script did not get that far.
nlohmann::json LastDump(const Ran& r) {
  const auto lines = r.Json();
  EXPECT_FALSE(lines.empty()) << r.err;
  return lines.empty() ? nlohmann::json::object() : lines.back();
}

// One row per value a key takes.
std::vector<KeyCase> KeyCases() {
  // A function and not a global, since both the test instantiation and the check that each known
  // key has a row build the table from it. The index of a row becomes part of its test's name, so
  // inserting a row renames the tests after it.
  return {
      {"data.dir", "[data]\ndir = \"{dir}/kept\"\n", " --headless --script -", "setpref probe int 7\n",
       [](ConfigKeyTest& t, const Ran&) { EXPECT_TRUE(fs::exists(t.dir / "kept" / "prefs.sqlite3")); },
       "[data]\ndir = \"\"\n", "data.dir must be a folder path"},
      {"game.seed", "[game]\nseed = 4\n", " --headless --script -" + kStore, kRunStarted,
       [](ConfigKeyTest& t, const Ran& r) {
         const nlohmann::json track = LastDump(r)["track"];
         // Equality with --seed 4 shows that the file's value arrived; the difference from seed 5
         // shows that the track depends on the seed at all, without which the first comparison
         // would prove nothing.
         EXPECT_EQ(track, t.TrackWith(" --seed 4"));
         EXPECT_NE(track, t.TrackWith(" --seed 5"));
       },
       "[game]\nseed = -1\n", "game.seed must be an integer from 0 to 4294967295"},
      {"window.width", "[window]\nwidth = 320\n",
       " --headless --seconds 0.1 --screenshot {dir}/shot.png" + kStore, "",
       [](ConfigKeyTest& t, const Ran&) {
         // The height stays at its default of 960, so setting one dimension must not disturb the
         // other.
         EXPECT_EQ(PngSize(t.dir / "shot.png"), (std::pair{320, 960}));
       },
       "[window]\nwidth = 15\n", "window.width must be an integer from 16 to 8192"},
      {"window.height", "[window]\nheight = 400\n",
       " --headless --seconds 0.1 --screenshot {dir}/shot.png" + kStore, "",
       [](ConfigKeyTest& t, const Ran&) {
         EXPECT_EQ(PngSize(t.dir / "shot.png"), (std::pair{540, 400}));
       },
       "[window]\nheight = \"400\"\n", "window.height must be an integer from 16 to 8192"},
      {"window.fullscreen", "[window]\nfullscreen = true\n", kWindow, "",
       [](ConfigKeyTest&, const Ran& r) {
         EXPECT_NE(r.err.find(" fullscreen, 3D pass"), std::string::npos) << r.err;
       },
       "[window]\nfullscreen = 1\n", "window.fullscreen must be true or false"},
      {"audio.master_volume", "[audio]\nmaster_volume = 0.25\n", " --autoplay --seconds 2" + kStore, "",
       [](ConfigKeyTest& t, const Ran&) {
         // At full volume the menu's music and the run peak near full scale (0.86 measured).
         const std::vector<float> s = t.Samples();
         // Must come first: with no samples the peak would stay 0 and pass the limit below without
         // a sound having been played.
         ASSERT_GT(s.size(), 10000u);
         double peak = 0, energy = 0;
         for (float x : s) peak = std::max(peak, double(std::fabs(x))), energy += double(x) * x;
         // A quarter of the measured 0.86 is about 0.22, well below the limit, while unscaled
         // sound would exceed it. The energy check after it rules out the other way to pass, which
         // is silence.
         EXPECT_LT(peak, 0.4);
         EXPECT_GT(std::sqrt(energy / double(s.size())), 0.002) << "and still plays";
       },
       "[audio]\nmaster_volume = 1.5\n", "audio.master_volume must be a number from 0 to 1",
       "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE={dir}/sound.raw"},
      {"time_service.url", "[time_service]\nurl = \"{server}\"\n", kScript, kShopDay,
       [](ConfigKeyTest& t, const Ran& r) {
         // The server's time is exactly midnight UTC, so in a zone west of Greenwich it would
         // still be December 30, day 364. The TZ=UTC of this row removes that dependence on the
         // machine.
         EXPECT_EQ(LastDump(r)["webTime"]["day"], 365);
         // Shows that the day came from the configured server and not from the machine's own
         // clock.
         EXPECT_GE(t.timeRequests, 1);
       },
       "[time_service]\nurl = 80\n", "time_service.url must be a string", "TZ=UTC"},
      {"render.scale", "[render]\nscale = 0.75\n", kWindow, "",
       [](ConfigKeyTest&, const Ran& r) {
         // The line break is part of the match, so a longer number such as 0.755 does not pass for
         // 0.75.
         EXPECT_NE(r.err.find("3D pass at scale 0.75\n"), std::string::npos) << r.err;
       },
       "[render]\nscale = 0.4\n", "render.scale must be a number from 0.5 to 1, or \"auto\""},
      {"render.scale", "[render]\nscale = \"auto\"\n", kWindow, "",
       [](ConfigKeyTest&, const Ran& r) {
         EXPECT_NE(r.err.find("3D pass at the automatic scale"), std::string::npos) << r.err;
       },
       "[render]\nscale = \"fast\"\n", "render.scale must be a number from 0.5 to 1, or \"auto\""},
      {"game_services.sign_in", "[game_services]\nsign_in = \"fail\"\n", kScript, "wait 2\ndump\n",
       [](ConfigKeyTest&, const Ran& r) {
         const nlohmann::json d = LastDump(r);
         EXPECT_EQ(d["scene"], "Game");  // the failed answer lets the game in
         EXPECT_EQ(d["services"]["signedIn"], false);
       },
       "[game_services]\nsign_in = \"maybe\"\n",
       "game_services.sign_in must be \"succeed\", \"fail\" or \"never\""},
      {"game_services.sign_in", "[game_services]\nsign_in = \"never\"\n", kScript, "wait 2\ndump\n",
       [](ConfigKeyTest&, const Ran& r) { EXPECT_EQ(LastDump(r)["scene"], "LoadingScene"); },
       "[game_services]\nsign_in = true\n", "game_services.sign_in must be"},
      {"game_services.folder", "[game_services]\nfolder = \"{dir}/cloud\"\n", kScript,
       "wait 2\ntap AcceptTermsButton\nwait 6\n",
       [](ConfigKeyTest& t, const Ran&) { EXPECT_TRUE(fs::exists(t.dir / "cloud" / "items2.sav")); },
       "[game_services]\nfolder = \"\"\n", "game_services.folder must be a folder path"},
      {"game_services.url", "[game_services]\nurl = \"{server}\"\n", kScript,
       "waitweb\nwait 2\nwaitweb\ndump\n",
       [](ConfigKeyTest& t, const Ran& r) {
         const nlohmann::json d = LastDump(r);
         EXPECT_EQ(d["services"]["signedIn"], true);
         // "a1" is the account that the fixture's /v1/session route hands out, so it can't come
         // from a local sign-in.
         EXPECT_EQ(d["services"]["account"]["id"], "a1") << r.err;
         std::lock_guard<std::mutex> l(t.m);
         ASSERT_FALSE(t.sessionDevices.empty()) << "the game signed in on the configured server";
         EXPECT_GE(t.sessionDevices[0].size(), 16u);
         EXPECT_NE(ReadAll(t.dir / "data" / "game-server.json").find(t.sessionDevices[0]), std::string::npos)
             << "the device id is kept in the data folder";
       },
       "[game_services]\nurl = \"http://play.example.org\"\n",
       "game_services.url must be an https URL (http only to this machine)"},
      {"ads.fill", "[ads]\nfill = \"no_fill\"\n", kScript, kDeath + "dump\n",
       [](ConfigKeyTest&, const Ran& r) {
         // The panel must still open without an ad: a missing ad must not hold up the end of the
         // run.
         EXPECT_EQ(LastDump(r)["panel"], "death");
         EXPECT_EQ(LastDump(r)["services"]["ad"]["state"], "failedToLoad");
       },
       "[ads]\nfill = \"bogus\"\n", "ads.fill must be \"loaded\", \"no_fill\" or \"fail_to_show\""},
      {"ads.fill", "[ads]\nfill = \"fail_to_show\"\n", kScript,
       kDeath + "tap WatchAdButton\nwait 0.2\ndump\n",
       [](ConfigKeyTest&, const Ran& r) {
         // Unlike with "no_fill", this failure comes when the ad is to be shown, so the script has
         // to tap the button first.
         EXPECT_EQ(LastDump(r)["services"]["ad"]["state"], "failedToShow");
       },
       "[ads]\nfill = 3\n", "ads.fill must be"},
      {"ads.duration", "[ads]\nduration = 2\n", kScript, kWatchAd,
       [](ConfigKeyTest&, const Ran& r) {
         const nlohmann::json ad = LastDump(r)["services"]["ad"];
         EXPECT_EQ(ad["overlay"], true);
         // Two seconds of ad less the half second waited in kWatchAd; the tolerance allows for a
         // few frames.
         EXPECT_NEAR(ad["secondsLeft"].get<double>(), 1.5, 0.1);
       },
       "[ads]\nduration = 601\n", "ads.duration must be a number of seconds from 0 to 600"},
      {"ads.order", "[ads]\nduration = 2\norder = \"ios\"\n", kScript, kAdClosed,
       [](ConfigKeyTest& t, const Ran& r) {
         // iOS reports the close first and the reward a moment later, so the run continues later than on
         // Android (the default), whose reward comes with the close.
         const auto ios = r.Json();
         ASSERT_EQ(ios.size(), 2u) << r.err;
         // The ad is closed but its reward has not come yet, so the run must not have continued.
         EXPECT_EQ(ios[0]["runner"]["dead"], true);
         EXPECT_EQ(ios[1]["runner"]["dead"], false);
         // The late reward continues the run exactly once.
         EXPECT_EQ(ios[1]["services"]["adContinues"], 1);
         // Leaves out `order` on purpose, so that the default is tested. The launch repeats seed
         // 3, which kDeath relies on, and uses its own data folder so the first launch's progress
         // has no influence.
         WriteAll(t.dir / "android.toml", "[ads]\nduration = 2\n");
         const auto android =
             t.Launch("--config {dir}/android.toml --headless --seed 3 --script - --data-dir {dir}/android",
                      kAdClosed)
                 .Json();
         ASSERT_EQ(android.size(), 2u);
         EXPECT_EQ(android[0]["runner"]["dead"], false);
       },
       "[ads]\norder = \"windows\"\n", "ads.order must be \"android\" or \"ios\""},
      {"analytics.endpoint", "[analytics]\nendpoint = \"{server}/track\"\n", kScript, kPurchase,
       [](ConfigKeyTest& t, const Ran&) {
         const std::vector<std::string> events = t.Delivered();
         // Compares the whole lists: an event that was lost, sent twice (once by each launch) or
         // sent out of order fails here.
         EXPECT_EQ(t.Collected(), events);
         EXPECT_FALSE(fs::exists(t.dir / "data" / "analytics.jsonl")) << "not the local file";
       },
       "[analytics]\nendpoint = \"http://collect.example.org/track\"\n",
       "analytics.endpoint must be an https URL (plain http only to this machine)"},
      {"analytics.token", "[analytics]\nendpoint = \"{server}/track\"\ntoken = \"tok-from-config\"\n",
       kScript, kPurchase,
       [](ConfigKeyTest& t, const Ran& r) {
         // Called before the lock is taken, because it goes through Collected, which locks the
         // same mutex; the other way round the test would deadlock.
         t.Delivered();
         std::lock_guard<std::mutex> l(t.m);
         ASSERT_FALSE(t.auth.empty());
         // Covers the requests of both launches, since the window that sends the queued events
         // reads the same file.
         for (const std::string& a : t.auth) EXPECT_EQ(a, "Bearer tok-from-config");
         EXPECT_EQ(r.err.find("tok-from-config"), std::string::npos) << "never in the log";
       },
       "[analytics]\ntoken = 7\n", "analytics.token must be a string"},
  };
}

// The check runs before the bad file is tried, since it may launch the game again and reads files
// that the first launch left.
TEST_P(ConfigKeyTest, AValidValueReachesTheGameAndABadOneIsAUsageFault) {
  const KeyCase& c = GetParam();
  WriteAll(dir / "valid.toml", Fill(c.config));
  const Ran r = Launch("--config {dir}/valid.toml" + c.args, c.script, c.env);
  ASSERT_EQ(r.status, 0) << r.err;
  // An unknown key is reported but does not stop the game, so a status of 0 alone would not reveal
  // a key that the parser no longer knows.
  EXPECT_EQ(r.err.find("norrik: config"), std::string::npos) << "nothing unknown: " << r.err;
  c.check(*this, r);

  WriteAll(dir / "invalid.toml", Fill(c.invalid));
  // The short run is there for the failing case: if the bad value were accepted, the game would
  // end by itself and not hang the test. No other launch in this fixture uses this data folder, so
  // finding it means that this one got past its configuration.
  const Ran bad = Launch("--config {dir}/invalid.toml --headless --seconds 0.1 --data-dir {dir}/untouched");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
  EXPECT_FALSE(fs::exists(dir / "untouched")) << "nothing started";
}

INSTANTIATE_TEST_SUITE_P(EveryKey, ConfigKeyTest, ::testing::ValuesIn(KeyCases()),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                           // Test names may hold only letters, digits and underscores, hence no
                           // dot. The index keeps rows of the same key apart: the two for
                           // render.scale become render_scale_7 and render_scale_8.
                           return Replace(info.param.key, ".", "_") + "_" + std::to_string(info.index);
                         });

// A key the parser reads and the table above does not try is a key a later change loses unseen.
TEST(ConfigKeys, EveryKnownKeyHasARowInTheTable) {
  std::set<std::string> known(std::begin(app::ConfigFile::kKeys), std::end(app::ConfigFile::kKeys)), tried;
  // Rows that share a key collapse in the set. Comparing the sets for equality works both ways: a
  // known key without a row fails, and so does a row for a key that was dropped.
  for (const KeyCase& c : KeyCases()) tried.insert(c.key);
  EXPECT_EQ(tried, known);
}

// A typo in a section or key name is told on standard error with the nearest known name, and the game
// starts with what it could read.
class UnknownConfigNames : public Launcher {};

TEST_F(UnknownConfigNames, AreReportedWithTheNearestKnownNameAndTheGameStarts) {
  struct Case {
    std::string text, message;
  };
  const Case cases[] = {
      {"[analytic]\nendpoint = \"x\"\n",
       "(line 1): unknown section [analytic], left alone; did you mean [analytics]?"},
      {"[ads]\ndurration = 3\n",
       "(line 2): unknown key ads.durration, left alone; did you mean ads.duration?"},
      {"[window]\nheight = 400\nwidht = 320\n",
       "(line 3): unknown key window.widht, left alone; did you mean window.width?"},
      {"seed = 4\n", "(line 1): unknown key seed, left alone; did you mean game.seed?"},
      {"[game_service]\nsign_in = \"fail\"\n", "did you mean [game_services]?"},
      {"[render]\nsacle = 0.5\n", "did you mean render.scale?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteAll(dir / "typo.toml", c.text);
    const Ran r =
        Launch("--config {dir}/typo.toml --headless --seconds 0.1 --screenshot {dir}/shot.png" + kStore);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("norrik: config " + (dir / "typo.toml").string() + " (line "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // One case also sets a valid height of 400 next to its typo, and that must take effect; the
    // rest leave the default of 960.
    EXPECT_EQ(PngSize(dir / "shot.png").second, c.text.find("height = 400") != std::string::npos ? 400 : 960)
        << "the keys it knows still apply";
  }
}

// ---- the command line ----

struct OptionCase {
  // Each row of the help is matched by the word before the first space, so the option must come
  // first here and its value after a space.
  const char* option;  // as the README's table names it
  std::string args;
  std::string script;  // standard input, and {dir}/script.txt
  // Gets the fixture as well as the result, so a check can launch again, as those for --seed,
  // --data-dir and --replay do.
  std::function<void(OptionTest&, const Ran&)> check;
};

void PrintTo(const OptionCase& c, std::ostream* os) {
  *os << c.option;
}

class OptionTest : public Launcher, public ::testing::WithParamInterface<OptionCase> {};

std::vector<OptionCase> OptionCases() {
  // Shared by both forms of --script: the file and standard input hold the same text and must lead
  // to the same single dump.
  auto dumps = [](OptionTest&, const Ran& r) {
    const auto lines = r.Json();
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0]["scene"], "Game");
  };
  auto report = [](double seconds) {
    // Captures `seconds` by value, because the returned check runs long after this call has ended
    // and a reference would dangle.
    return [seconds](OptionTest&, const Ran& r) {
      const auto lines = r.Json();
      ASSERT_EQ(lines.size(), 1u) << r.err;
      // An exact comparison works since 60 and 1.5 have exact binary forms. The 60 is what
      // --autoplay takes when --seconds is not given.
      EXPECT_EQ(lines[0]["seconds"], seconds);
      EXPECT_GE(lines[0]["runs"].get<int>(), 1);
    };
  };
  return {
      {"--headless", "--headless --seconds 0.5" + kStore, "",
       [](OptionTest&, const Ran& r) {
         // The --fps case looks for the same words in a launch with a window, which keeps this
         // absence meaningful if the message is ever reworded.
         EXPECT_EQ(r.err.find("Frame pacing"), std::string::npos) << "no window";
       }},
      {"--script FILE", "--script {dir}/script.txt" + kStore, "wait 2\ndump\n", dumps},
      {"--script -", "--script -" + kStore, "wait 2\ndump\n", dumps},
      {"--autoplay", "--headless --autoplay" + kStore, "", report(60.0)},
      {"--seconds S", "--headless --autoplay --seconds 1.5" + kStore, "", report(1.5)},
      {"--screenshot FILE.png", "--headless --seconds 0.1 --screenshot {dir}/shot.png" + kStore, "",
       [](OptionTest& t, const Ran&) {
         EXPECT_EQ(PngSize(t.dir / "shot.png"), (std::pair{540, 960}));
       }},
      {"--size WxH", "--headless --seconds 0.1 --size 200x300 --screenshot {dir}/shot.png" + kStore, "",
       [](OptionTest& t, const Ran&) {
         EXPECT_EQ(PngSize(t.dir / "shot.png"), (std::pair{200, 300}));
       }},
      {"--fullscreen", "--fullscreen" + kWindow, "",
       [](OptionTest&, const Ran& r) {
         EXPECT_NE(r.err.find(" fullscreen, 3D pass"), std::string::npos) << r.err;
       }},
      {"--fps N", "--fps 30" + kWindow, "",
       [](OptionTest&, const Ran& r) {
         EXPECT_NE(r.err.find("Frame pacing: 30 Hz"), std::string::npos) << r.err;
       }},
      {"--seed N", "--headless --seed 4 --script -" + kStore, kRunStarted,
       [](OptionTest& t, const Ran& r) {
         // Both launches get new data folders, so a match with the first run can come from the
         // seed but not from shared saves.
         const auto again =
             t.Launch("--headless --seed 4 --script - --data-dir {dir}/again", kRunStarted).Json();
         const auto other =
             t.Launch("--headless --seed 5 --script - --data-dir {dir}/other", kRunStarted).Json();
         ASSERT_EQ(again.size(), 1u);
         ASSERT_EQ(other.size(), 1u);
         EXPECT_EQ(r.Json().at(0)["track"], again[0]["track"]);
         EXPECT_NE(r.Json().at(0)["track"], other[0]["track"]);
       }},
      {"--data-dir DIR", "--headless --script - --data-dir {dir}/mine", "setpref probe int 7\n",
       [](OptionTest& t, const Ran&) {
         EXPECT_TRUE(fs::exists(t.dir / "mine" / "prefs.sqlite3"));
         // A second process reads the value back, which shows that the folder is used for loading
         // as well as for saving.
         const auto read = t.Launch("--headless --script - --data-dir {dir}/mine", "pref probe\n").Json();
         ASSERT_EQ(read.size(), 1u);
         EXPECT_EQ(read[0]["value"], 7);
       }},
      {"--verbose", "--verbose" + kScript, "wait 2\ntap AcceptTermsButton\ntap ShopButton\nwait 1\n",
       [](OptionTest&, const Ran& r) {
         EXPECT_NE(r.err.find("On enable pe shop:"), std::string::npos) << r.err;
       }},
      // The file is the text given as the script (kept as {dir}/script.txt).
      {"--config FILE",
       "--config {dir}/script.txt --headless --seconds 0.1 --screenshot {dir}/shot.png" + kStore,
       "[window]\nwidth = 320\n",
       [](OptionTest& t, const Ran&) { EXPECT_EQ(PngSize(t.dir / "shot.png").first, 320); }},
      // A recorded run's best replay, played by the rules to its digest.
      {"--replay FILE", "--headless --autoplay --seconds 3 --data-dir {dir}/recorded", "",
       [](OptionTest& t, const Ran&) {
         // Relies on the case's own launch having written best-run.nrpl after its three seconds of
         // autoplay. Status 0 and a distance above 0 show that the replay was accepted and
         // actually moved the runner.
         const Ran played = t.Launch("--headless --replay {dir}/recorded/best-run.nrpl");
         EXPECT_EQ(played.status, 0) << played.err;
         const auto lines = played.Json();
         ASSERT_EQ(lines.size(), 1u) << played.err;
         EXPECT_GT(lines[0]["distance"].get<double>(), 0.0);
       }},
      {"--help", "--help", "",
       [](OptionTest&, const Ran& r) {
         for (const char* option :
              {"--headless", "--script", "--autoplay", "--seconds", "--screenshot", "--size", "--fullscreen",
               "--fps", "--seed", "--data-dir", "--verbose", "--config", "--replay"})
           EXPECT_NE(r.out.find(option), std::string::npos) << option;
       }},
  };
}

// Adds no data folder of its own, so each row that plays names one in its arguments.
TEST_P(OptionTest, ReachesTheGame) {
  const OptionCase& c = GetParam();
  const Ran r = Launch(c.args, c.script);
  ASSERT_EQ(r.status, 0) << r.err;
  c.check(*this, r);
}

INSTANTIATE_TEST_SUITE_P(EveryOption, OptionTest, ::testing::ValuesIn(OptionCases()),
                         [](const ::testing::TestParamInfo<OptionCase>& info) {
                           // Keeps the letters and digits, as GoogleTest requires: "--script FILE"
                           // becomes scriptFILE_1 and "--script -" becomes script_2. The cast is
                           // needed because isalnum is undefined for negative char values.
                           std::string name;
                           for (char ch : std::string(info.param.option))
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           return name + "_" + std::to_string(info.index);
                         });

// An option the binary offers and the table above does not try is an option a later change loses unseen.
class OptionsInTheHelp : public Launcher {};

TEST_F(OptionsInTheHelp, EachHasARowInTheTable) {
  const Ran help = Launch("--help");
  ASSERT_EQ(help.status, 0);
  std::set<std::string> offered, tried;
  // Matches the option names anywhere in the help text, without their values; mentions of the same
  // option twice merge in the set.
  const std::regex option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option); it != std::sregex_iterator();
       ++it)
    offered.insert(it->str());
  for (const OptionCase& c : OptionCases()) {
    // Cuts the value off: "--size WxH" gives "--size". Without a space, find returns npos and the
    // whole name is kept.
    const std::string name = c.option;
    tried.insert(name.substr(0, name.find(' ')));
  }
  EXPECT_EQ(offered, tried);
}

// Every usage fault of the command line or the config file exits with status 2 and says why; nothing starts.
class UsageFaults : public Launcher {};

TEST_F(UsageFaults, ExitWithStatusTwoAndStartNothing) {
  WriteAll(dir / "size.toml", "[window]\nwidth = 0\n");
  WriteAll(dir / "type.toml", "[game]\nseed = \"x\"\n");
  // Far beyond the limit of 32, so that the depth has to be checked while reading: a parser that
  // recursed for each bracket could run out of stack before it reported anything.
  WriteAll(dir / "deep.toml", std::string(50000, '[') + "\n");
  fs::create_directories(dir / "folder");
  struct Case {
    std::string args;
    const char* message;
  };
  // Most numeric rows sit just outside a limit: 8193, 1001 and 4294967296 are one too many, and
  // 9223372036854775808 is one more than a signed 64-bit integer holds, so it must be refused and
  // not wrap round. The combined options are each valid alone.
  const Case cases[] = {
      {"--nope", "--nope"},
      {"--seconds", "--seconds"},
      {"--seconds nan", "--seconds: must be a number of seconds above 0 and at most 86400"},
      {"--seconds inf", "--seconds: must be"},
      {"--seconds 1e20", "--seconds: must be"},
      {"--seconds 86400.01", "--seconds: must be"},
      {"--seconds 0", "--seconds: must be"},
      {"--seconds -1", "--seconds"},
      {"--seed -1", "--seed"},
      {"--seed 4294967296", "--seed"},
      {"--size 0x960", "--size wants WxH, each from 16 to 8192"},
      {"--size 540x8193", "--size wants"},
      {"--size 9223372036854775808x960", "--size wants"},
      {"--size 540x960x", "--size wants"},
      {"--fps 0", "--fps"},
      {"--fps 1001", "--fps"},
      {"--script {dir}/folder", "--script: '{dir}/folder' is a folder, not a script file"},
      {"--script {dir}/absent.txt", "--script: no script file at '{dir}/absent.txt'"},
      {"--script ''", "--script: no script file at ''"},
      {"--data-dir ''", "--data-dir: wants a path, not an empty value"},
      {"--screenshot ''", "--screenshot: wants a path, not an empty value"},
      {"--config {dir}/absent.toml", "--config"},
      {"--config {dir}/folder", "--config"},
      {"--config {dir}/size.toml", "window.width must be an integer from 16 to 8192"},
      {"--config {dir}/type.toml", "game.seed must be"},
      {"--config {dir}/deep.toml", "nested deeper than 32 levels"},
      {"--script - --autoplay", "cannot be combined"},
      {"--replay r.nrpl --autoplay", "--replay cannot be combined"},
      {"--replay r.nrpl --script -", "--replay cannot be combined"},
      {"--replay {dir}/absent.nrpl", "no replay file at {dir}/absent.nrpl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // A case that passes --data-dir itself must not get a second one, which could override the
    // empty value it is there to test.
    const std::string store =
        c.args.find("--data-dir") == std::string::npos ? " --data-dir {dir}/untouched" : "";
    const Ran r = Launch("--headless " + c.args + store);
    EXPECT_EQ(r.status, 2);
    // The message goes through Fill too, since some quote the path the case was given.
    EXPECT_NE(r.err.find(Fill(c.message)), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "untouched")) << "nothing started";
    // Without a usable --data-dir the default location would lie under XDG_DATA_HOME, which Launch
    // points here. This catches an empty path that is quietly replaced by the default.
    EXPECT_FALSE(fs::exists(dir / "xdg")) << "nor on the player's own saves";
  }
  EXPECT_EQ(Launch("--help").status, 0);
}

// Each bound itself is a valid value.
TEST(OptionsTest, BoundsThemselvesAreAccepted) {
  // The counterpart of the rows in UsageFaults just past the limits. 16x8192 covers the lower and
  // the upper bound of a dimension in one argument.
  const char* argv[] = {"norrik", "--seconds",  "86400", "--size", "16x8192",
                        "--seed", "4294967295", "--fps", "1000"};
  app::Options o;
  // No value means that there is nothing to exit with and the game should start; a fault would
  // return a status here.
  EXPECT_EQ(app::ParseOptions(int(std::size(argv)), const_cast<char**>(argv), o), std::nullopt);
  EXPECT_EQ(o.seconds, 86400.0f);
  EXPECT_EQ(o.width, 16);
  EXPECT_EQ(o.height, 8192);
  // The largest unsigned 32-bit value, which would be lost if the seed passed through a signed int
  // on its way.
  EXPECT_EQ(o.seed, 4294967295u);
  EXPECT_EQ(o.fps, 1000);
}

}  // namespace
