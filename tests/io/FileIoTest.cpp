// The whole-file reader and the no-follow writers of the game's folders, on real files of every kind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/io/FileRead.h"
#include "engine/io/FileWrite.h"
#include "engine/io/Json.h"

namespace {

namespace fs = std::filesystem;
using eng::FileRead;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "norrik-fileio-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    outside = dir / "outside.txt";  // stands for a file elsewhere on the machine: /etc/passwd
    std::ofstream(outside) << "root:x:0:0";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir, outside;
};

TEST_F(FileIoTest, OnlyARegularFileWithinTheCapIsRead) {
  std::ofstream(dir / "plain") << "12345";
  fs::create_symlink(outside, dir / "link");
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_directory(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);  // no writer: a blocking open would never return
  {
    // A 2.5 GB file that takes no disk: its size alone refuses it.
    const int fd = ::open((dir / "huge").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(2500) * 1024 * 1024), 0);
    ::close(fd);
  }
  struct Case {
    const char* name;
    size_t cap;
    bool followLinks;
    FileRead status;
    const char* text;  // what is read, or the reason given
  } cases[] = {
      {"plain", 5, false, FileRead::Ok, "12345"},
      {"plain", 4, false, FileRead::TooLarge, "is larger than 4 bytes"},
      {"missing", 5, false, FileRead::Missing, ""},
      {"link", 100, false, FileRead::NotRegular, "is a link"},
      {"link", 100, true, FileRead::Ok, "root:x:0:0"},  // assets: a packager's link to a regular file
      {"zero", 100, false, FileRead::NotRegular, "is a link"},
      {"zero", 100, true, FileRead::NotRegular, "is a device"},
      {"folder", 100, false, FileRead::NotRegular, "is a folder"},
      {"fifo", 100, false, FileRead::NotRegular, "is a FIFO"},
      {"fifo", 100, true, FileRead::NotRegular, "is a FIFO"},
      {"huge", 3 * 1024 * 1024, false, FileRead::TooLarge, "is larger than 3145728 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.followLinks ? " (links followed)" : ""));
    std::string out = "stale", why;
    EXPECT_EQ(
        eng::ReadWholeFile((dir / c.name).string(), {.cap = c.cap, .followLinks = c.followLinks}, out, &why),
        c.status);
    if (c.status == FileRead::Ok) {
      EXPECT_EQ(out, c.text);
    } else {
      EXPECT_TRUE(out.empty());
      EXPECT_NE(why.find(c.text), std::string::npos) << why;
    }
  }
}

TEST_F(FileIoTest, ReplacingNeverWritesThroughALinkNorReusesATemporaryName) {
  // The names an older build used for its temporary file, planted as links, and the file itself a link.
  fs::create_symlink(outside, dir / "items2.sav.tmp");
  fs::create_symlink(outside, dir / "leaderboard.json");
  std::string error;
  ASSERT_TRUE(eng::ReplaceFile((dir / "items2.sav").string(), "saved", error)) << error;
  ASSERT_TRUE(eng::ReplaceFile((dir / "leaderboard.json").string(), "{}", error)) << error;
  EXPECT_EQ(Bytes(outside), "root:x:0:0");
  EXPECT_EQ(Bytes(dir / "items2.sav"), "saved");
  EXPECT_FALSE(fs::is_symlink(dir / "leaderboard.json"));  // the link itself was replaced
  EXPECT_EQ(Bytes(dir / "leaderboard.json"), "{}");
  // Nothing is left beside them but the planted link.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir))
    files += e.path().filename().string().find(".tmp-") != std::string::npos;
  EXPECT_EQ(files, 0u);
  // A folder that cannot take the file: the old one stays whole, and the reason is given.
  fs::create_directories(dir / "blocked" / "x");
  EXPECT_FALSE(eng::ReplaceFile((dir / "blocked").string(), "new", error));
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
}

TEST_F(FileIoTest, AppendingGoesOnlyToARegularFile) {
  std::string error;
  const fs::path log = dir / "analytics.jsonl";
  ASSERT_TRUE(eng::AppendToFile(log.string(), "a\n", error)) << error;
  ASSERT_TRUE(eng::AppendToFile(log.string(), "b\n", error)) << error;
  EXPECT_EQ(Bytes(log), "a\nb\n");

  fs::create_symlink(outside, dir / "linked.jsonl");
  ASSERT_EQ(mkfifo((dir / "fifo.jsonl").c_str(), 0644), 0);
  fs::create_directory(dir / "folder.jsonl");
  for (const char* name : {"linked.jsonl", "fifo.jsonl", "folder.jsonl"}) {
    SCOPED_TRACE(name);
    error.clear();
    EXPECT_FALSE(eng::AppendToFile((dir / name).string(), "event\n", error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(Bytes(outside), "root:x:0:0");
}

TEST(JsonDepth, NestingPastTheLimitIsRefusedBeforeParsing) {
  const auto nested = [](int depth, const char* open, const char* close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  struct Case {
    std::string text;
    bool within;
  } cases[] = {
      {nested(eng::kJsonDepthLimit, "[", "]"), true},
      {nested(eng::kJsonDepthLimit + 1, "[", "]"), false},
      {nested(eng::kJsonDepthLimit + 1, "{\"a\":", "}"), false},
      {nested(70000, "[", ""), false},                    // cut short: the scan does not need valid JSON
      {"[\"" + std::string(200, '[') + "\"]", true},      // brackets inside a string do not count
      {"[\"\\\"" + std::string(200, '{') + "\"]", true},  // nor after an escaped quote
      {"{\"a\":[1,2,{\"b\":[]}],\"c\":{}}", true},
      {"]]]]" + nested(3, "[", "]"), true},  // stray closers do not lower the count below zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(eng::JsonDepthWithin(c.text), c.within);
    if (!c.within) {
      EXPECT_TRUE(eng::ParseOutsideJson(c.text).is_discarded());
    }
  }
}

}  // namespace
