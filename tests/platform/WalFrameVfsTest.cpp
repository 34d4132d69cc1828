#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/WalFrameVfs.h"

namespace {

namespace fs = std::filesystem;
using plat::WalFrameVfs;

constexpr int kHeader = WalFrameVfs::kFrameHeaderBytes;

// A log file opened through the layer over the system's file layer, and what is on the disk under it.
class WalFrameVfsTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("norrik-walframes-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "t.sqlite3");  // the log's database, whose mode the log takes
    path = (dir / "t.sqlite3-wal").string();
    vfs = sqlite3_vfs_find(WalFrameVfs::Over("unix").c_str());
    ASSERT_NE(vfs, nullptr);
    file.reset(static_cast<sqlite3_file*>(std::calloc(1, size_t(vfs->szOsFile))));
    int out = 0;
    ASSERT_EQ(vfs->xOpen(vfs, path.c_str(), file.get(),
                         SQLITE_OPEN_WAL | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &out),
              SQLITE_OK);
  }
  void TearDown() override {
    if (file && file->pMethods) file->pMethods->xClose(file.get());
    fs::remove_all(dir);
  }
  int Write(const std::string& bytes, sqlite3_int64 at) {
    return file->pMethods->xWrite(file.get(), bytes.data(), int(bytes.size()), at);
  }
  std::string OnDisk() const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  struct Freer {
    void operator()(sqlite3_file* f) const { std::free(f); }
  };
  fs::path dir;
  std::string path;
  sqlite3_vfs* vfs = nullptr;
  std::unique_ptr<sqlite3_file, Freer> file;
};

// A frame's header waits for its page and goes out with it; whatever else comes next on the file writes the
// header first, so nothing SQLite wrote is missing from the file once it looks, syncs, closes or commits.
TEST_F(WalFrameVfsTest, AHeaderIsInTheFileByTheNextCallWhateverItIs) {
  const std::string logHeader(32, 'L'), header(kHeader, 'H'), page(1024, 'P');
  struct Case {
    const char* what;
    std::function<void(WalFrameVfsTest&)> next;
    std::string after;  // the file past the log's header, once `next` has run
  };
  const Case cases[] = {
      {"its page", [&](WalFrameVfsTest& t) { EXPECT_EQ(t.Write(page, 32 + kHeader), SQLITE_OK); },
       header + page},
      {"a write elsewhere",
       [&](WalFrameVfsTest& t) { EXPECT_EQ(t.Write(std::string(8, 'X'), 0), SQLITE_OK); }, header},
      {"a read",
       [](WalFrameVfsTest& t) {
         char b[4];
         t.file->pMethods->xRead(t.file.get(), b, 4, 0);
       },
       header},
      {"a sync",
       [](WalFrameVfsTest& t) {
         EXPECT_EQ(t.file->pMethods->xSync(t.file.get(), SQLITE_SYNC_NORMAL), SQLITE_OK);
       },
       header},
      {"its size",
       [&](WalFrameVfsTest& t) {
         sqlite3_int64 size = 0;
         EXPECT_EQ(t.file->pMethods->xFileSize(t.file.get(), &size), SQLITE_OK);
         EXPECT_EQ(size, 32 + kHeader);
       },
       header},
      {"a truncation beyond it",
       [](WalFrameVfsTest& t) {
         EXPECT_EQ(t.file->pMethods->xTruncate(t.file.get(), 32 + kHeader), SQLITE_OK);
       },
       header},
      {"the commit's end",
       [](WalFrameVfsTest& t) { EXPECT_EQ(WalFrameVfs::FlushHeld(t.file.get()), SQLITE_OK); }, header},
      {"closing",
       [](WalFrameVfsTest& t) {
         EXPECT_EQ(t.file->pMethods->xClose(t.file.get()), SQLITE_OK);
         t.file->pMethods = nullptr;
       },
       header},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_EQ(Write(logHeader, 0), SQLITE_OK);
    ASSERT_EQ(Write(header, 32), SQLITE_OK);
    EXPECT_EQ(OnDisk().size(), 32u) << "held until the next call";
    c.next(*this);
    const std::string disk = OnDisk();
    ASSERT_GE(disk.size(), 32u);
    EXPECT_EQ(disk.substr(32), c.after);
  }
}

// Through a real connection: each commit of one page is in the log on the disk when its call returns, a whole
// frame each, with the layer's names for the store's file layers.
TEST_F(WalFrameVfsTest, EveryCommitIsWholeInTheLogWhenItsCallReturns) {
  const std::string db = (dir / "c.sqlite3").string();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            WalFrameVfs::Over("unix-excl").c_str()),
            SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> conn(raw, sqlite3_close_v2);
  ASSERT_EQ(sqlite3_exec(raw,
                         "PRAGMA page_size=1024; PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; "
                         "PRAGMA wal_autocheckpoint=0; CREATE TABLE t(v)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const auto before = fs::file_size(db + "-wal");
  for (int i = 1; i <= 50; ++i) {
    ASSERT_EQ(sqlite3_exec(raw, ("INSERT INTO t VALUES(" + std::to_string(i) + ")").c_str(), nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    ASSERT_EQ(WalFrameVfs::FlushHeld(raw), SQLITE_OK);
    EXPECT_EQ(fs::file_size(db + "-wal"), before + uintmax_t(i) * (kHeader + 1024)) << "commit " << i;
  }
  EXPECT_EQ(WalFrameVfs::Over("no-such-layer"), "");
  EXPECT_EQ(WalFrameVfs::Over("unix"), WalFrameVfs::Over("unix")) << "registered once";
}

}  // namespace
