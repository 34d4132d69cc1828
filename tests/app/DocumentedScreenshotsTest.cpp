#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/GameSession.h"
#include "app/Options.h"
#include "app/Snapshot.h"
#include "tests/support/BuildPaths.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kFresh = "FRESH-FOLDER";

// One command of the documentation that makes a picture: the driver script it pipes in (if any) and its arguments.
struct ScreenshotCommand {
  std::string text;  // as written
  std::string script;
  std::vector<std::string> args;
  std::string picture;  // the file name of --screenshot
};

// The README and the pages under docs/.
std::string Documentation() {
  std::vector<fs::path> pages = {fs::path(buildpaths::SourceDir()) / "README.md"};
  for (const auto& entry : fs::directory_iterator(fs::path(buildpaths::SourceDir()) / "docs"))
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  std::stringstream all;
  for (const fs::path& page : pages) all << std::ifstream(page).rdbuf() << "\n";
  return all.str();
}

// `printf 'a\nb\n' | ./build/norrik ARGS` or `./build/norrik ARGS`, in an inline code span.
std::vector<ScreenshotCommand> DocumentedCommands() {
  const std::string readme = Documentation();
  std::vector<ScreenshotCommand> out;
  const std::regex span("`((?:printf '([^']*)' \\| )?\\./build/norrik ([^`]*--screenshot [^`]*))`");
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), span); it != std::sregex_iterator();
       ++it) {
    ScreenshotCommand c;
    c.text = (*it)[1];
    c.script = std::regex_replace(std::string((*it)[2]), std::regex("\\\\n"), "\n");
    // Each command is given a new folder of its own; the test gives it one too.
    std::istringstream words(
        std::regex_replace((*it)[3].str(), std::regex("\"\\$\\(mktemp -d\\)\""), kFresh));
    for (std::string w; words >> w;) c.args.push_back(w);
    for (size_t i = 0; i + 1 < c.args.size(); ++i)
      if (c.args[i] == "--screenshot") c.picture = c.args[i + 1];
    out.push_back(c);
  }
  return out;
}

// What each picture's caption in the documentation says it shows, read from the state it was taken in.
const std::map<std::string, std::function<void(const Json&)>> kCaptions = {
    {"menu.png", [](const Json& s) { EXPECT_EQ(s["panel"], "menu"); }},
    {"run.png",
     [](const Json& s) {
       EXPECT_EQ(s["panel"], "running");
       EXPECT_EQ(s["runner"]["form"], "body");
       EXPECT_FALSE(s["runner"]["dead"].get<bool>());
     }},
    {"car.png",
     [](const Json& s) {
       EXPECT_EQ(s["panel"], "running");
       EXPECT_EQ(s["runner"]["form"], "car");
     }},
    {"plane.png",
     [](const Json& s) {
       EXPECT_EQ(s["panel"], "running");
       EXPECT_EQ(s["runner"]["form"], "plane");
     }},
    {"death.png",
     [](const Json& s) {
       EXPECT_EQ(s["panel"], "death");
       EXPECT_TRUE(s["runner"]["dead"].get<bool>());
     }},
    {"hint.png",
     [](const Json& s) {
       EXPECT_EQ(s["panel"], "running");
       ASSERT_TRUE(s["hint"].is_object());
       EXPECT_EQ(s["hint"]["move"], "jump");
     }},
    {"results.png",
     [](const Json& s) {
       EXPECT_EQ(s["panel"], "death");
       EXPECT_EQ(s["results"]["shown"], true);
       EXPECT_EQ(s["results"]["newBest"], true);
       EXPECT_GT(s["results"]["gems"].get<int>(), 0);
     }},
    {"banner.png",
     [](const Json& s) {
       EXPECT_EQ(s["panel"], "running");
       EXPECT_EQ(s["banner"]["followers"], 100);
     }},
    {"achievements.png",
     [](const Json& s) {
       ASSERT_TRUE(s["services"]["screen"].is_object());
       EXPECT_EQ(s["services"]["screen"]["rows"].size(), 27u);
       EXPECT_EQ(s["achievements"][8]["unlocked"], true);  // 10 000 followers
       EXPECT_EQ(s["achievements"][9]["unlocked"], false);
     }},
    {"settings.png", [](const Json& s) { EXPECT_EQ(s["settings"]["open"], true); }},
    {"shop.png",
     [](const Json& s) {
       EXPECT_EQ(s["panel"], "shop");
       EXPECT_FALSE(s["shop"]["previewOpen"].get<bool>());
     }},
    {"shop-preview.png",
     [](const Json& s) {
       EXPECT_EQ(s["panel"], "shop");
       EXPECT_TRUE(s["shop"]["previewOpen"].get<bool>());
       EXPECT_TRUE(s["popups"].empty());
     }},
    {"settings-access.png",
     [](const Json& s) {
       EXPECT_TRUE(s["settings"]["open"].get<bool>());
       EXPECT_EQ(s["settings"]["tapControls"], 1);
     }},
    {"shop-oops.png",
     [](const Json& s) {
       EXPECT_EQ(s["panel"], "shop");
       EXPECT_FALSE(s["popups"].empty());
     }},
};

// Every picture command of the documentation, run as the game runs it on a fresh data folder: it writes its
// picture, and the state it was taken in is the one its caption names.
TEST(DocumentedScreenshotsTest, EachCommandShowsWhatItsCaptionSays) {
  const std::vector<ScreenshotCommand> commands = DocumentedCommands();
  ASSERT_GE(commands.size(), kCaptions.size()) << "the documentation's picture commands were not found";
  const fs::path dir = fs::temp_directory_path() / ("norrik-readme-" + std::to_string(::getpid()));
  for (const ScreenshotCommand& c : commands) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(kCaptions.count(c.picture)) << "no caption check for " << c.picture;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> args = {"norrik"};
    for (const std::string& a : c.args) {
      if (a == kFresh) {
        args.push_back((dir / "data").string());
      } else if (a == "-" && args.back() == "--script") {
        std::ofstream(dir / "script") << c.script;
        args.push_back((dir / "script").string());
      } else {
        args.push_back(a == c.picture ? (dir / c.picture).string() : a);
      }
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    app::Options o;
    ASSERT_FALSE(app::ParseOptions(int(argv.size()), argv.data(), o).has_value());
    ASSERT_EQ(o.dataDir, (dir / "data").string())
        << "a command on the player's own folder shows that player's game";
    app::GameSession::Config config = app::SessionConfig(o);
    config.echoLog = false;
    app::GameSession session(config);
    ASSERT_EQ(app::RunHeadless(session, o), 0);
    EXPECT_GT(fs::file_size(dir / c.picture), 10000u);
    kCaptions.at(c.picture)(app::Snapshot(session.engine()));
  }
  fs::remove_all(dir);
}

}  // namespace
