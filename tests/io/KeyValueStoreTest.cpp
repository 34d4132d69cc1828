/*
 * Checks that the in-memory and the SQLite key-value stores answer alike, then puts the SQLite
 * store through damaged files, full disks, killed processes, held locks and planted links, and
 * ends with how the data folder is chosen. The first half is table-driven: a case writes to a
 * store, and the entries and typed reads are compared with its list. The file tests open a store
 * on a temporary folder, disturb the file or the layer below it, and open it again to compare
 * values, log lines and file names. A store must be released before its folder is opened again,
 * because a folder in use gives a null store.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/KeyValueStore.h"
#include "engine/services/MemoryStore.h"
#include "platform/desktop/DataDir.h"
#include "platform/desktop/SqliteStore.h"
#include "platform/desktop/WalCheckpointer.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/FaultyFiles.h"

namespace {

namespace fs = std::filesystem;
using eng::KeyValueStore;
using Value = KeyValueStore::Value;
using Entry = KeyValueStore::Entry;

// A fresh folder per test, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X characters in place, so it needs this writable copy. When it
    // fails, path_ stays empty, which the destructor takes as nothing to remove.
    std::string pattern = (fs::temp_directory_path() / "norrik-store-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the whole test program.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // A copy would delete the folder while the other object still points at it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // The file name has to match the one the store picks inside its folder, since tests damage,
  // measure and list that file directly.
  std::string File() const { return path_ + "/prefs.sqlite3"; }

 private:
  std::string path_;
};

// A file that does not exist reads as an empty string, not as an error. The corruption test relies
// on this when it reads a log that may not be there.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are handed to the
  // system before the next line opens the file. Existing content is dropped first.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Floats compare by bits so -0 and NaN round trips are checked too.
bool SameValue(const Value& a, const Value& b) {
  // The type is part of the value: int 1 and float 1.0f are different here even though they
  // compare equal as numbers.
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    float fb = std::get<float>(b);
    // Two NaNs match whatever their payload bits are. Everything else must match exactly, so 0.0f
    // (bits 0x00000000) and -0.0f (bits 0x80000000) differ, which == would miss.
    return (std::isnan(*fa) && std::isnan(fb)) || std::bit_cast<unsigned>(*fa) == std::bit_cast<unsigned>(fb);
  }
  return a == b;
}

// Short enough to read in a failure message even for the multi-megabyte cases.
std::string Describe(const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return "int " + std::to_string(*i);
  if (const float* f = std::get_if<float>(&v)) return "float " + std::to_string(*f);
  const std::string& s = std::get<std::string>(v);
  // Gives the full length but at most 40 bytes of content: the 4 MiB case prints as
  // string(4194304) followed by a text starting "ahovc".
  return "string(" + std::to_string(s.size()) + ") \"" + s.substr(0, 40) + "\"";
}

// These differ from 0, 0.0f and "", so a getter that ignores its fallback argument and returns the
// type's default is caught. -7.75 has an exact binary form, so it compares equal by bits.
constexpr int kIntFallback = -777;
constexpr float kFloatFallback = -7.75f;
const std::string kStringFallback = "<fallback>";

// What each typed getter answers for `key`, each given a fallback no case stores.
void ExpectReads(const KeyValueStore& store, const std::string& key, const std::optional<Value>& stored) {
  SCOPED_TRACE("key \"" + key + "\"");
  EXPECT_EQ(store.HasKey(key), stored.has_value());
  // At most one of the three pointers is set. The getters of the other types must then give their
  // fallback, with no conversion between types: for a stored int 5, GetInt gives 5, GetFloat gives
  // -7.75 and GetString gives "<fallback>".
  const int* i = stored ? std::get_if<int>(&*stored) : nullptr;
  const float* f = stored ? std::get_if<float>(&*stored) : nullptr;
  const std::string* s = stored ? std::get_if<std::string>(&*stored) : nullptr;
  EXPECT_EQ(store.GetInt(key, kIntFallback), i ? *i : kIntFallback);
  EXPECT_TRUE(SameValue(store.GetFloat(key, kFloatFallback), f ? *f : kFloatFallback));
  // Compared inside EXPECT_TRUE so that a mismatch does not print both strings, one of which can
  // be megabytes long.
  EXPECT_TRUE(store.GetString(key, kStringFallback) == (s ? *s : kStringFallback));
  // The default fallbacks: what a first launch reads.
  EXPECT_EQ(store.GetInt(key), i ? *i : 0);
  EXPECT_TRUE(SameValue(store.GetFloat(key), f ? *f : 0.0f));
  EXPECT_TRUE(store.GetString(key) == (s ? *s : ""));
}

struct StoreCase {
  const char* name;
  // Runs once on a new, empty store. What it leaves must equal `expected`, entry by entry; the
  // keys in `absent` must read as missing.
  std::function<void(KeyValueStore&)> write;
  std::vector<Entry> expected;  // all entries afterwards, in key order
  std::vector<std::string> absent;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const StoreCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kBigString = [] {
  // 4 << 20 is 4194304 bytes. Stepping by 7 through 26 letters visits each letter before
  // repeating, so a piece lost or shifted shows up in the comparison unless its length is a
  // multiple of 26.
  std::string s(4 << 20, '\0');
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + (i * 7) % 26);
  return s;
}();
const std::string kUnicode = "Grüße, 東京 🏃‍♀️ ё";
// The explicit length keeps the zero byte and the "b" after it; built from the literal alone, the
// string would end after "a".
const std::string kWithNul("a\0b", 3);
// Breaks out of a quoted literal if a key is ever pasted into SQL text instead of being bound as a
// parameter.
const std::string kSqlKey = "'; DROP TABLE prefs; --";
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

std::vector<StoreCase> StoreCases() {
  return {
      {"EmptyStore", [](KeyValueStore&) {}, {}, {"coin", "", "heart"}},
      {"IntRange",
       [](KeyValueStore& s) {
         // Zero is also the default fallback, so a plain GetInt cannot tell this entry from a
         // missing one. HasKey and the read with an explicit fallback do.
         s.SetInt("a", 0);
         s.SetInt("b", -1);
         s.SetInt("c", std::numeric_limits<int>::min());
         s.SetInt("d", std::numeric_limits<int>::max());
       },
       {{"a", 0}, {"b", -1}, {"c", std::numeric_limits<int>::min()}, {"d", std::numeric_limits<int>::max()}},
       {}},
      {"FloatValues",
       [](KeyValueStore& s) {
         s.SetFloat("a", 120.5f);
         s.SetFloat("b", -0.0f);
         // The smallest positive float, lost if a conversion on the way flushes denormals to zero.
         s.SetFloat("c", std::numeric_limits<float>::denorm_min());
         s.SetFloat("d", std::numeric_limits<float>::max());
         s.SetFloat("e", -kInf);
         // SQLite turns a NaN bound as a double into NULL. The key must still exist afterwards and
         // read back as a float NaN, not as a missing value.
         s.SetFloat("f", kNaN);
         // 0.1f has no exact decimal or binary form. Widening it to double and back returns the
         // same bits, while a text form with too few digits would not.
         s.SetFloat("g", 0.1f);
       },
       {{"a", 120.5f},
        {"b", -0.0f},
        {"c", std::numeric_limits<float>::denorm_min()},
        {"d", std::numeric_limits<float>::max()},
        {"e", -kInf},
        {"f", kNaN},
        {"g", 0.1f}},
       {}},
      {"StringValues",
       [](KeyValueStore& s) {
         // A stored empty string is not a missing key: HasKey is true and GetString returns ""
         // instead of the fallback.
         s.SetString("empty", "");
         s.SetString("json", R"({"hat":"Cap","colour":[1,0.5,0]})");
         s.SetString("large", kBigString);
         s.SetString("nul", kWithNul);
         s.SetString("unicode", kUnicode);
       },
       {{"empty", std::string()},
        {"json", std::string(R"({"hat":"Cap","colour":[1,0.5,0]})")},
        {"large", kBigString},
        {"nul", kWithNul},
        {"unicode", kUnicode}},
       {}},
      // Byte order, as std::string compares: "" < upper case < lower case < multi-byte UTF-8.
      {"KeysInByteOrder",
       [](KeyValueStore& s) {
         // Written out of order on purpose. "a" sorts before its extension "a\0b", which comes
         // before "acv10" because a zero byte is below "c". "acv10" comes before "acv2" because
         // digits compare as characters, not as numbers. The absent keys are near misses: the
         // accent dropped, the case changed, and a mere prefix.
         s.SetInt("é", 1);
         s.SetFloat("a", 2.5f);
         s.SetString("Z", "z");
         s.SetInt(kWithNul, 4);
         s.SetInt("", 5);
         s.SetString(kSqlKey, "still a key");
         s.SetInt("acv10", 6);
         s.SetInt("acv2", 7);
       },
       {{"", 5},
        {kSqlKey, std::string("still a key")},
        {"Z", std::string("z")},
        {"a", 2.5f},
        {kWithNul, 4},
        {"acv10", 6},
        {"acv2", 7},
        {"é", 1}},
       {"e", "A", "acv1"}},
      {"OverwriteWithAnotherType",
       [](KeyValueStore& s) {
         // A key holds one value of one type, so the second write must also remove what the first
         // left. After these two lines GetInt on "i2s" gives its fallback, not the old 1.
         s.SetInt("i2s", 1);
         s.SetString("i2s", "one");
         s.SetFloat("f2i", 1.5f);
         s.SetInt("f2i", 3);
         s.SetString("s2f", "x");
         s.SetFloat("s2f", 2.5f);
         s.SetInt("same", 5);
         s.SetInt("same", 9);
       },
       {{"f2i", 3}, {"i2s", std::string("one")}, {"s2f", 2.5f}, {"same", 9}},
       {}},
      // Rewriting what a key holds changes nothing; a value that only looks the same is still written.
      {"RewriteTheSameOrALookAlike",
       [](KeyValueStore& s) {
         s.SetInt("c", 5);
         s.SetInt("c", 5);
         s.SetString("s", "x");
         s.SetString("s", "x");
         s.SetFloat("n", kNaN);
         s.SetFloat("n", kNaN);
         // 0.0f == -0.0f is true, so a store that skips a write when == holds would keep the wrong
         // sign. The pair on "t" is the same trap across types: 1 and 1.0f are equal as numbers.
         s.SetFloat("z", 0.0f);
         s.SetFloat("z", -0.0f);
         s.SetInt("t", 1);
         s.SetFloat("t", 1.0f);
       },
       {{"c", 5}, {"n", kNaN}, {"s", std::string("x")}, {"t", 1.0f}, {"z", -0.0f}},
       {}},
      {"DeleteKey",
       [](KeyValueStore& s) {
         s.SetInt("coin", 10);
         s.SetString("configuration", "{}");
         s.SetFloat("metric", 3.0f);
         s.DeleteKey("configuration");
         // Deleting a key that was not there must change nothing and, on the SQLite backends, log
         // nothing.
         s.DeleteKey("missing");
       },
       {{"coin", 10}, {"metric", 3.0f}},
       {"configuration", "missing"}},
      {"DeleteAllThenWrite",
       [](KeyValueStore& s) {
         s.SetInt("coin", 10);
         s.SetFloat("metric", 3.0f);
         s.SetString("configuration", "{}");
         s.DeleteAll();
         // The store must stay usable after DeleteAll, and this later write must not be swept away
         // with the earlier ones.
         s.SetInt("heart", 1);
       },
       {{"heart", 1}},
       {"coin", "metric", "configuration"}},
  };
}

// The order is used as an index into kBackends in BehaviourName, so the two lists must change
// together.
enum class Backend { Memory, Sqlite, SqliteReopened };

class StoreBehaviourTest : public testing::TestWithParam<std::tuple<Backend, StoreCase>> {
 protected:
  Backend backend() const { return std::get<0>(GetParam()); }

  // Called twice by the reopening backend, on the same folder. The first store has to be gone by
  // then, or the second open is refused.
  std::unique_ptr<KeyValueStore> Make() {
    if (backend() == Backend::Memory) return eng::MakeMemoryStore();
    std::unique_ptr<KeyValueStore> store =
        plat::SqliteStore::Open(dir_.path(), [this](const std::string& line) { logs_.push_back(line); });
    // Open can also hand back a store that works in memory alone. That one would pass the
    // read-back checks without touching the file, so saving is checked here.
    EXPECT_TRUE(store && store->IsSaving());
    return store;
  }

  void TearDown() override {
    // The behaviour cases do nothing that should go wrong, so one log line is enough to fail the
    // test. The store is local to the test body, so lines written while it closes are already
    // collected by now.
    for (const std::string& line : logs_) ADD_FAILURE() << "unexpected log: " << line;
  }

  TempDir dir_;
  std::vector<std::string> logs_;
};

TEST_P(StoreBehaviourTest, ReadsBackWhatWasWritten) {
  const StoreCase& c = std::get<1>(GetParam());
  auto store = Make();
  c.write(*store);
  // Reads come from the file alone once the writer is gone.
  if (backend() == Backend::SqliteReopened) {
    // The explicit reset matters: a plain assignment would run Make while the old store still
    // holds the folder.
    store.reset();
    store = Make();
  }

  std::vector<Entry> entries = store->Entries();
  // Stops the test on a difference in length, since the loop below indexes `expected` by positions
  // in `entries`.
  ASSERT_EQ(entries.size(), c.expected.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].key, c.expected[i].key) << "entry " << i;
    EXPECT_TRUE(SameValue(entries[i].value, c.expected[i].value))
        << "entry " << i << ": " << Describe(entries[i].value) << " != " << Describe(c.expected[i].value);
  }
  for (const Entry& e : c.expected) ExpectReads(*store, e.key, e.value);
  for (const std::string& key : c.absent) ExpectReads(*store, key, std::nullopt);
}

std::string BehaviourName(const testing::TestParamInfo<StoreBehaviourTest::ParamType>& info) {
  static const char* const kBackends[] = {"Memory", "Sqlite", "SqliteReopened"};
  // Test names may hold only letters, digits and underscores and must be unique, hence names such
  // as SqliteReopened_DeleteKey.
  return std::string(kBackends[int(std::get<0>(info.param))]) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(AllBackends, StoreBehaviourTest,
                         testing::Combine(testing::Values(Backend::Memory, Backend::Sqlite,
                                                          Backend::SqliteReopened),
                                          testing::ValuesIn(StoreCases())),
                         BehaviourName);

// --- SQLite file handling ---

class SqliteStoreTest : public testing::Test {
 protected:
  // The result is null when another store holds the folder, and a non-null store that does not
  // save when the file cannot be used. Tests therefore check IsSaving as well as the pointer.
  std::unique_ptr<plat::SqliteStore> Open(const std::string& dir) {
    return plat::SqliteStore::Open(dir, [this](const std::string& line) { logs_.push_back(line); });
  }
  // Open on its file, writing to it.
  static bool IsFileStore(const KeyValueStore* store) { return store && store->IsSaving(); }

  TempDir dir_;
  std::vector<std::string> logs_;
};

TEST_F(SqliteStoreTest, CreatesMissingFolders) {
  std::string nested = dir_.path() + "/a/b/norrik";
  auto store = Open(nested);
  ASSERT_TRUE(IsFileStore(store.get()));
  store->SetInt("coin", 3);
  // Closes the file so that the second Open below can take the folder.
  store.reset();
  EXPECT_TRUE(fs::exists(nested + "/prefs.sqlite3"));
  EXPECT_EQ(Open(nested)->GetInt("coin"), 3);
  EXPECT_TRUE(logs_.empty());
}

// The page size a database file's header gives (bytes 16 and 17, big-endian).
int PageSizeOf(const std::string& file) {
  const std::string bytes = ReadBytes(file);
  // A missing or too short file gives 0, which matches neither of the sizes the tests expect.
  if (bytes.size() < 18) return 0;
  // The casts keep bytes above 127 from turning negative before the shift. Bytes 0x04 0x00 give 4
  // * 256 + 0 = 1024, and 0x10 0x00 gives 4096.
  return (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
}

TEST_F(SqliteStoreTest, OlderFileWithLargePagesIsRebuiltKeepingEveryValue) {
  {
    auto store = Open(dir_.path());
    store->SetInt("coin", 7);
    store->SetFloat("metric", 4132.5f);
    store->SetString("configuration", std::string(3000, 'c'));  // longer than a page
    for (int i = 0; i < 200; ++i) store->SetInt("item" + std::to_string(i), 1);
  }
  // Read after the block above has closed the store, so the pages from its log are back in the
  // main file.
  EXPECT_EQ(PageSizeOf(dir_.File()), 1024);
  // As an older build left it: SQLite's default pages, in WAL mode.
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dir_.File().c_str(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    // The order matters. SQLite does not change the page size of a database in WAL mode, so that
    // mode is left first; the new size is applied to an existing file only by VACUUM; WAL is
    // turned on again last. The connection then closes at the end of the block, before the store
    // opens the file.
    for (const char* sql :
         {"PRAGMA journal_mode=DELETE", "PRAGMA page_size=4096", "VACUUM", "PRAGMA journal_mode=WAL"})
      ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  // Makes sure the setup worked; without it the rebuild could appear to succeed on a file that had
  // small pages from the start.
  ASSERT_EQ(PageSizeOf(dir_.File()), 4096);

  auto store = Open(dir_.path());
  ASSERT_TRUE(IsFileStore(store.get()));
  EXPECT_EQ(store->GetInt("coin"), 7);
  EXPECT_EQ(store->GetFloat("metric"), 4132.5f);
  EXPECT_EQ(store->GetString("configuration"), std::string(3000, 'c'));
  // The 200 items plus coin, metric and configuration make 203, so no row may be lost or doubled
  // by the rebuild.
  EXPECT_EQ(store->Entries().size(), 203u);
  store->SetInt("coin", 8);  // and it goes on writing in WAL mode
  EXPECT_TRUE(fs::exists(dir_.File() + "-wal"));
  store.reset();
  EXPECT_EQ(PageSizeOf(dir_.File()), 1024);
  EXPECT_EQ(Open(dir_.path())->GetInt("coin"), 8);
  EXPECT_TRUE(logs_.empty()) << logs_[0];
}

struct Corruption {
  const char* name;
  // Gets the path of the main database file and runs while no store has it open.
  std::function<void(const std::string& file)> damage;
};

class SqliteCorruptionTest : public SqliteStoreTest, public testing::WithParamInterface<Corruption> {};

TEST_P(SqliteCorruptionTest, UnreadableFileIsSetAsideAndAFreshStoreStarted) {
  {
    auto store = Open(dir_.path());
    // 500 values of 200 bytes are about 100000 bytes, close to a hundred 1024-byte pages. That
    // leaves plenty of table pages behind the header for the later damage to hit.
    for (int i = 0; i < 500; ++i) store->SetString("item" + std::to_string(i), std::string(200, 'x'));
  }
  ASSERT_TRUE(logs_.empty());
  GetParam().damage(dir_.File());
  // Taken before the file is opened again, because opening moves it away. These copies are the
  // proof that nothing was altered on the way.
  const std::string damaged = ReadBytes(dir_.File());
  const bool hadWal = fs::exists(dir_.File() + "-wal");
  const std::string damagedWal = ReadBytes(dir_.File() + "-wal");

  auto store = Open(dir_.path());
  ASSERT_TRUE(IsFileStore(store.get()));
  ASSERT_EQ(logs_.size(), 1u);
  std::smatch m;
  // The first group captures the reason, the second the new path. The log must be this one line
  // and nothing more, as regex_match covers the whole string.
  const std::regex line(
      "Preferences store " + dir_.File() +
      R"( was unreadable \((.+)\); moved aside to (\S+\.corrupt-\d+) and started a fresh store)");
  ASSERT_TRUE(std::regex_match(logs_[0], m, line)) << logs_[0];
  const std::string aside = m[2];
  // rfind with position 0 is a "starts with" test: the moved file stays in the same folder, under
  // the old name plus a suffix.
  EXPECT_EQ(aside.rfind(dir_.File() + ".corrupt-", 0), 0u);
  // The old bytes are kept, not deleted, and nothing of the old file is left to leak into the new one.
  EXPECT_EQ(ReadBytes(aside), damaged);
  if (hadWal) {
    // The log belongs to the damaged database. Left in place, it would sit beside the fresh file
    // under the name SQLite looks for.
    EXPECT_EQ(ReadBytes(aside + "-wal"), damagedWal);
  }
  for (const char* companion : {"-wal", "-shm"}) {
    if (hadWal) {
      EXPECT_TRUE(fs::exists(aside + companion)) << companion << " not moved";
    }
  }

  EXPECT_TRUE(store->Entries().empty());
  EXPECT_FALSE(fs::exists(dir_.File() + "-shm"));  // the fresh store keeps its WAL index in memory
  store->SetInt("heart", 1);
  store.reset();
  EXPECT_EQ(Open(dir_.path())->GetInt("heart"), 1);
  // Still the single line from the first recovery, so the replacement file was read back without
  // complaint.
  EXPECT_EQ(logs_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Damage, SqliteCorruptionTest,
                         testing::Values(Corruption{"Garbage",
                                                    [](const std::string& file) {
                                                      // The multiplier is odd, so the low byte runs
                                                      // through its 256 values before repeating. The first
                                                      // byte is 17, where a SQLite file starts with "S".
                                                      std::string bytes(8192, '\0');
                                                      for (std::size_t i = 0; i < bytes.size(); ++i)
                                                        bytes[i] = char(i * 131 + 17);
                                                      WriteBytes(file, bytes);
                                                    }},
                                         Corruption{"GarbageWithStaleWal",
                                                    [](const std::string& file) {
                                                      WriteBytes(file,
                                                                 "this is not a database, just some text\n");
                                                      WriteBytes(file + "-wal", std::string(4096, '\x5a'));
                                                      WriteBytes(file + "-shm", std::string(32768, '\0'));
                                                    }},
                                         Corruption{"OverwrittenPages",
                                                    [](const std::string& file) {
                                                      // With 1024-byte pages the first 4096 bytes are four
                                                      // intact pages, so the header looks right and the
                                                      // damage shows only on reading further. Every second
                                                      // byte after that becomes 0xff.
                                                      std::string bytes = ReadBytes(file);
                                                      // Page 1 (the header and schema) stays; table pages
                                                      // after it are scribbled.
                                                      for (std::size_t i = 4096; i + 1 < bytes.size(); i += 2)
                                                        bytes[i] = '\xff';
                                                      WriteBytes(file, bytes);
                                                    }},
                                         Corruption{"Truncated",
                                                    [](const std::string& file) {
                                                      std::string bytes = ReadBytes(file);
                                                      // A third of the bytes keeps a valid header that
                                                      // counts more pages than the file still holds.
                                                      WriteBytes(file, bytes.substr(0, bytes.size() / 3));
                                                    }}),
                         [](const testing::TestParamInfo<Corruption>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SqliteStoreTest, FolderThatCannotBeCreatedRunsInMemory) {
  // A regular file in the middle of the path stops folder creation even for root, which a
  // permission bit would not.
  WriteBytes(dir_.path() + "/blocker", "a file where a folder should be");
  auto store = Open(dir_.path() + "/blocker/norrik");
  // The result is a working store without a file, not null: reads and writes go on in memory, and
  // later writes add no further log lines.
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->IsSaving());
  ASSERT_EQ(logs_.size(), 1u);
  EXPECT_NE(logs_[0].find("could not be created"), std::string::npos) << logs_[0];
  store->SetInt("coin", 4);
  EXPECT_EQ(store->GetInt("coin"), 4);
  EXPECT_EQ(logs_.size(), 1u);
}

// Runs `body` in a child process; the child's exit code is the body's return value.
int RunInChild(const std::function<int()>& body) {
  pid_t pid = fork();
  // _exit skips exit handlers and the destructors of the forked copies. With a normal exit the
  // child could run the test framework's shutdown a second time. Failed assertions in the child do
  // not reach the parent either, so children report through their return value.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives 128 plus its number, as shells do: SIGKILL is 9, so the result
  // is 137. Ordinary codes below 128 stay distinct from it.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SqliteStoreTest, WriteSurvivesKillRightAfterIt) {
  const std::string dir = dir_.path();
  int result = RunInChild([dir] {
    auto store = plat::SqliteStore::Open(dir, nullptr);
    store->SetInt("coin", 42);
    store->SetFloat("metric", 1234.5f);
    store->SetString("configuration", R"({"hat":"Cap"})");
    // SIGKILL cannot be caught, so no destructor runs and the store is not closed. The return
    // below is reached only if the kill failed, and its 0 then fails the check on the result.
    kill(getpid(), SIGKILL);
    return 0;
  });
  ASSERT_EQ(result, 128 + SIGKILL);
  // The killed writer never checkpointed, so reopening must recover the writes from the journal.
  EXPECT_TRUE(fs::exists(dir_.File() + "-wal"));

  auto store = Open(dir);
  ASSERT_TRUE(IsFileStore(store.get()));
  EXPECT_EQ(store->GetInt("coin"), 42);
  EXPECT_EQ(store->GetFloat("metric"), 1234.5f);
  EXPECT_EQ(store->GetString("configuration"), R"({"hat":"Cap"})");
  EXPECT_TRUE(logs_.empty());
}

TEST_F(SqliteStoreTest, WriteThatCannotReachTheDiskIsLoggedOnceAndLeavesTheFileHealthy) {
  const std::string dir = dir_.path();
  // Child exit codes: 0 ok, 1 no single log line, 2 the value read back is not the newest, 3 logged again.
  int result = RunInChild([dir] {
    std::vector<std::string> logs;
    auto store = plat::SqliteStore::Open(dir, [&logs](const std::string& line) { logs.push_back(line); });
    store->SetString("configuration", "old");
    // A file size limit makes the disk look full to this process only.
    signal(SIGXFSZ, SIG_IGN);
    // 256 << 10 is 262144 bytes per file, too little for the 1048576-byte value below. The limit
    // holds for the whole process and an ordinary user cannot raise the hard part again, which is
    // why this runs in a child.
    rlimit limit{256 << 10, 256 << 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string big(1 << 20, 'n');
    store->SetString("configuration", big);
    if (logs.size() != 1 || logs[0].find("could not save \"configuration\"") == std::string::npos) return 1;
    // The new value is read back although it is not on disk: reads answer with the latest write,
    // and IsSaving tells the two states apart.
    if (store->GetString("configuration") != big || store->IsSaving()) return 2;
    // Fifty more writes while in this state must not add a log line; the count at the end would
    // show it.
    for (int i = 0; i < 50; ++i) store->SetInt("coin", i);
    if (store->GetInt("coin") != 49) return 2;
    store.reset();  // the last try on closing fails too, and says so
    return logs.size() == 2 ? 0 : 3;
  });
  ASSERT_EQ(result, 0);

  // The file never took the half-written value: it opens healthy, with what was saved before.
  auto store = Open(dir);
  EXPECT_TRUE(store->IsSaving());
  EXPECT_EQ(store->GetString("configuration"), "old");
  EXPECT_TRUE(logs_.empty());
}

// Faults injected through a file layer of the tests' own: SQLite sees the errors a full disk or a missing
// write permission give, on a real file.
class SqliteFaultTest : public SqliteStoreTest {
 protected:
  // The same as Open except for two options. The named file layer misbehaves while a
  // ScopedFileFault is alive, and a retry interval of 0 lets a RetryWrites call try at once
  // instead of waiting.
  std::unique_ptr<plat::SqliteStore> OpenFaulty(const std::string& dir) {
    plat::SqliteStore::Options options;
    options.vfs = testsupport::FaultyFilesName();
    options.retrySeconds = 0;
    return plat::SqliteStore::Open(
        dir, [this](const std::string& line) { logs_.push_back(line); }, options);
  }
  void SeedFile() {
    // Uses the ordinary file layer, and closes the store on return so the caller can open the
    // folder or read the file's bytes.
    auto store = Open(dir_.path());
    store->SetInt("coin", 12);
    store->SetFloat("metric", 345.5f);
    store->SetString("configuration", R"({"hat":"Cap"})");
    store->SetInt("auto", 0);
  }
  // The names in the data folder, sorted.
  std::vector<std::string> FolderFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Counts matching lines instead of just finding one, so a message that repeats fails the test
  // too.
  size_t LinesWith(const std::string& text) const {
    return size_t(std::count_if(logs_.begin(), logs_.end(),
                                [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
};

TEST_F(SqliteFaultTest, OlderFileOnAFullDiskKeepsItsPagesAndValuesUntilItCanBeRebuilt) {
  SeedFile();
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dir_.File().c_str(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    for (const char* sql :
         {"PRAGMA journal_mode=DELETE", "PRAGMA page_size=4096", "VACUUM", "PRAGMA journal_mode=WAL"})
      ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  {
    // Declared before the store, so it is destroyed after it: closing the store happens on the
    // full disk as well.
    testsupport::ScopedFileFault full(testsupport::FileFault::DiskFull);
    auto store = OpenFaulty(dir_.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("coin"), 12);
    EXPECT_EQ(store->GetFloat("metric"), 345.5f);
    EXPECT_EQ(store->GetString("configuration"), R"({"hat":"Cap"})");
    EXPECT_EQ(LinesWith("keeps its page size of 4096 bytes"), 1u) << testing::PrintToString(logs_);
  }
  // The rebuild that could not finish must leave the old file in place with its old page size.
  EXPECT_EQ(PageSizeOf(dir_.File()), 4096);
  logs_.clear();
  {
    auto store = OpenFaulty(dir_.path());  // room again: rebuilt now
    ASSERT_TRUE(IsFileStore(store.get())) << testing::PrintToString(logs_);
    EXPECT_EQ(store->GetInt("coin"), 12);
    store->SetInt("coin", 13);
  }
  EXPECT_EQ(PageSizeOf(dir_.File()), 1024);
  auto store = Open(dir_.path());
  EXPECT_EQ(store->GetInt("coin"), 13);
  EXPECT_EQ(store->GetString("configuration"), R"({"hat":"Cap"})");
  EXPECT_TRUE(logs_.empty()) << testing::PrintToString(logs_);
}

TEST_F(SqliteFaultTest, FullDiskDuringPlayKeepsEverythingAndSavesItWhenSpaceReturns) {
  for (const bool recoverByWriting : {true, false}) {
    SCOPED_TRACE(recoverByWriting ? "space returns before the next write" : "space returns before closing");
    logs_.clear();
    auto store = OpenFaulty(dir_.path());
    // Both rounds use the same folder, so this clears what the first round saved.
    store->DeleteAll();
    store->SetInt("coin", 1);
    {
      testsupport::ScopedFileFault full(testsupport::FileFault::DiskFull);
      // A run's worth of pickups and best-distance writes, one failing commit each.
      for (int i = 2; i <= 600; ++i) {
        // 599 rounds of two writes, plus the string and the delete below, make 1200 changes that
        // cannot be saved. The log still holds one line, and it names "coin", the first key that
        // failed.
        store->SetInt("coin", i);
        store->SetFloat("metric", float(i) * 0.5f);
      }
      store->SetString("configuration", "{}");
      store->DeleteKey("auto");
      EXPECT_FALSE(store->IsSaving());
      EXPECT_EQ(store->GetInt("coin"), 600);
      EXPECT_EQ(store->GetFloat("metric"), 300.0f);
      ASSERT_EQ(logs_.size(), 1u);
      EXPECT_NE(logs_[0].find("could not save \"coin\" (database or disk is full)"), std::string::npos)
          << logs_[0];
    }
    if (recoverByWriting) {
      // This one successful write must carry the whole backlog with it, not just "gem".
      store->SetInt("gem", 5);
      EXPECT_TRUE(store->IsSaving());
      EXPECT_EQ(LinesWith("writes again; everything kept in memory is saved"), 1u)
          << testing::PrintToString(logs_);
    }
    store.reset();  // without a write since, closing saves it
    // Either way there are two lines in total: the failure, and one more once the backlog is
    // handled.
    EXPECT_EQ(logs_.size(), 2u) << testing::PrintToString(logs_);

    auto reopened = Open(dir_.path());
    EXPECT_EQ(reopened->GetInt("coin"), 600);
    EXPECT_EQ(reopened->GetFloat("metric"), 300.0f);
    EXPECT_EQ(reopened->GetString("configuration"), "{}");
    EXPECT_FALSE(reopened->HasKey("auto"));
    EXPECT_EQ(reopened->GetInt("gem"), recoverByWriting ? 5 : 0);
    // Closed before the listing, because an open store keeps a log file beside the database.
    reopened.reset();
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"prefs.sqlite3"});
  }
}

TEST_F(SqliteFaultTest, HealthyFileBehindAnOpenErrorIsKeptAndWrittenOnceItCanBe) {
  struct Case {
    testsupport::FileFault fault;
    const char* error;
  };
  // The error text is what the log must quote. It is empty for the full disk, which skips that
  // check below.
  for (const Case& c : {Case{testsupport::FileFault::ReadOnly, "unable to open database file"},
                        Case{testsupport::FileFault::IoErrorOnOpen, "disk I/O error"},
                        // Said as what it is, not as an I/O error.
                        Case{testsupport::FileFault::PermissionDenied, "Permission denied"},
                        Case{testsupport::FileFault::DiskFull, ""}}) {
    SCOPED_TRACE(c.error);
    SeedFile();
    logs_.clear();
    const std::string before = ReadBytes(dir_.File());
    // Declared outside the fault's block so that the same store lives on after the fault is lifted
    // and has to recover by itself.
    std::unique_ptr<plat::SqliteStore> store;
    {
      testsupport::ScopedFileFault fault(c.fault);
      store = OpenFaulty(dir_.path());
      ASSERT_NE(store, nullptr);
      // What the file holds is read; what the player earns now stays in memory.
      EXPECT_EQ(store->GetInt("coin"), 12);
      EXPECT_EQ(store->GetFloat("metric"), 345.5f);
      EXPECT_EQ(store->GetString("configuration"), R"({"hat":"Cap"})");
      store->SetInt("coin", 13);
      store->SetInt("coin", 14);
      EXPECT_FALSE(store->IsSaving());
      ASSERT_EQ(logs_.size(), 1u);
      if (*c.error) {
        EXPECT_NE(logs_[0].find("could not be opened for writing (" + std::string(c.error) + ")"),
                  std::string::npos)
            << logs_[0];
      }
      // Setting a file aside is for damaged content. A file that merely cannot be opened or
      // written must keep its name.
      for (const std::string& name : FolderFiles())
        EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
      if (c.fault != testsupport::FileFault::DiskFull) {
        EXPECT_EQ(ReadBytes(dir_.File()), before);
      }
    }
    // The first write after the fault ends. It must also save the 14 that was held in memory,
    // while metric and configuration come from the untouched file.
    store->SetInt("gem", 2);
    EXPECT_TRUE(store->IsSaving());
    EXPECT_EQ(LinesWith("writes again; everything kept in memory is saved"), 1u)
        << testing::PrintToString(logs_);
    EXPECT_EQ(store->GetInt("coin"), 14);
    store.reset();

    auto next = Open(dir_.path());
    EXPECT_EQ(next->GetInt("coin"), 14);
    EXPECT_EQ(next->GetInt("gem"), 2);
    EXPECT_EQ(next->GetFloat("metric"), 345.5f);
    EXPECT_EQ(next->GetString("configuration"), R"({"hat":"Cap"})");
    EXPECT_EQ(logs_.size(), 2u);
    // Leaves the file empty for the next fault; SeedFile does not overwrite "gem", which would
    // otherwise carry over.
    next->DeleteAll();
  }
}

TEST_F(SqliteFaultTest, AFailedWriteIsRetriedOnItsOwnOnceWritingWorksAgain) {
  const std::string dir = dir_.path();
  // Child exit codes: 0 saved, 1 the failure was not seen, 2 the retry did not save.
  const int result = RunInChild([this, dir] {
    auto store = OpenFaulty(dir);
    store->SetInt("coin", 1);
    {
      testsupport::ScopedFileFault full(testsupport::FileFault::DiskFull);
      store->SetInt("coin", 9);
      store->RetryWrites();  // still full: stays in memory
      if (store->IsSaving()) return 1;
    }
    // Space is back; no write follows, only frames.
    store->RetryWrites();
    if (!store->IsSaving()) return 2;
    // With closing ruled out as a chance to save, the 9 found afterwards can only have come from
    // the retry.
    kill(getpid(), SIGKILL);  // killed before any orderly close
    return 0;
  });
  ASSERT_EQ(result, 128 + SIGKILL);
  EXPECT_EQ(Open(dir)->GetInt("coin"), 9);
}

TEST_F(SqliteFaultTest, RetriesWaitTheirIntervalSoABrokenDiskIsNotHammeredEveryFrame) {
  plat::SqliteStore::Options options;
  options.vfs = testsupport::FaultyFilesName();
  options.retrySeconds = 3600;  // no second try within this test
  auto store = plat::SqliteStore::Open(
      dir_.path(), [this](const std::string& line) { logs_.push_back(line); }, options);
  store->SetInt("coin", 1);
  {
    testsupport::ScopedFileFault full(testsupport::FileFault::DiskFull);
    store->SetInt("coin", 9);
    store->RetryWrites();  // the first try after the failure: still full
  }
  for (int frame = 0; frame < 100; ++frame)
    store->RetryWrites();  // space is back, but the interval is not over
  // Writing would work by now, so a store that is still not saving shows that none of the hundred
  // calls made an attempt.
  EXPECT_FALSE(store->IsSaving());
  EXPECT_TRUE(store->Flush());  // closing, or an explicit flush, does not wait
  EXPECT_TRUE(store->IsSaving());
}

// Polls `done` for up to ten seconds (a loaded machine or a sanitizer build is slow, never this slow).
bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look, in case the condition came true during the final pause. The ten seconds are
  // 1000 pauses of 10 ms; time spent inside `done` comes on top.
  return done();
}

TEST_F(SqliteFaultTest, CommitsNeverSyncAndTheLogIsCopiedBackByTheStoresOwnThread) {
  auto store = OpenFaulty(dir_.path());
  ASSERT_TRUE(IsFileStore(store.get()));
  // Taken after opening, which may sync for its own reasons. The first counter covers the whole
  // process, the second just this thread, so work done by the store's own thread shows in one and
  // not in the other.
  const int syncsBefore = testsupport::SyncsInAll();
  const int ownBefore = testsupport::SyncsOnThisThread();
  // The best distance beaten every frame, past the point where the log is copied back.
  float metric = 0.0f;
  for (int i = 0; i < 1500; ++i) store->SetFloat("metric", metric += 0.25f);
  // Settled: no copy running or about to, and the last one caught up (a copy that ended between two of the
  // commits above may have caught up with what it saw, and been followed by another).
  ASSERT_TRUE(Eventually([&] {
    // Settled means that 100 ms went by with no new pass and that the last pass had copied
    // everything it found.
    const int passes = store->CheckpointStats().passes;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const plat::WalCheckpointer::Stats now = store->CheckpointStats();
    return now.passes == passes && now.lastCaughtUp;
  }));
  EXPECT_GT(testsupport::SyncsInAll(), syncsBefore);  // the copy synced the log and the file
  // The copy caught up, so the log starts over from its beginning instead of growing.
  for (int i = 0; i < 1500; ++i) store->SetFloat("metric", metric += 0.25f);
  EXPECT_EQ(testsupport::SyncsOnThisThread(), ownBefore);
  // The bound is 2560000 bytes. A commit appends at least one frame, a 1024-byte page plus a
  // 24-byte header, so 3000 commits without starting over would take at least 3144000 bytes and
  // fail here.
  EXPECT_LT(fs::file_size(dir_.File() + "-wal"), 2500u * 1024u);
  EXPECT_EQ(store->CheckpointStats().forced, 0);
  store.reset();
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"prefs.sqlite3"});
  // Exact equality is fair: sums of 0.25 up to 3000 * 0.25 = 750 have no rounding error in a
  // float.
  EXPECT_EQ(Open(dir_.path())->GetFloat("metric"), metric);
  EXPECT_TRUE(logs_.empty()) << testing::PrintToString(logs_);
}

// A writer that commits without a pause never lets a copy catch up on its own: past its bound the log is
// copied back holding the writer until it has, and starts over.
TEST_F(SqliteFaultTest, ALogThatNeverCatchesUpIsBoundedByAForcedCopy) {
  {
    auto store = OpenFaulty(dir_.path());  // the file and its table
    // The UPDATE further down needs this row. Without it the statement would match nothing, write
    // no frames, and the log would not grow.
    store->SetInt("metric", 0);
  }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(dir_.File().c_str(), &raw, SQLITE_OPEN_READWRITE, testsupport::FaultyFilesName()),
            SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  // The raw connection stands in for a store's writer: the log must be on for the hook to be
  // called, and commits must not sync.
  ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr),
            SQLITE_OK);
  auto checkpointer = plat::WalCheckpointer::Start(dir_.File(), testsupport::FaultyFilesName(),
                                                   {.copyFrames = 20, .forceFrames = 200});
  ASSERT_NE(checkpointer, nullptr);
  struct Seen {
    plat::WalCheckpointer* checkpointer;
    int frames = 0, most = 0;
    bool startedOver = false;
  } seen{checkpointer.get()};
  // A connection has one such hook, and setting it replaces SQLite's automatic checkpoint. This
  // one records what it sees and must then pass the call on to WalHook, or the checkpointer would
  // not hear of the commits.
  sqlite3_wal_hook(
      raw,
      [](void* context, sqlite3* db, const char* schema, int frames) {
        auto* s = static_cast<Seen*>(context);
        // The frame count grows with the commits and drops only when the log starts again from its
        // beginning, for instance from 205 to 1.
        if (frames < s->frames) s->startedOver = true;
        s->frames = frames;
        s->most = std::max(s->most, frames);
        return plat::WalCheckpointer::WalHook(s->checkpointer, db, schema, frames);
      },
      &seen);
  // While the forced copy holds the writer, commits wait up to five seconds for the lock instead
  // of failing with a busy error.
  sqlite3_busy_timeout(raw, 5000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Both signs are needed: a forced copy was counted, and a later commit was seen to start the log
  // over. Outside a transaction each UPDATE is a commit of its own.
  for (int i = 1; !(seen.startedOver && checkpointer->stats().forced > 0); ++i) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "most frames " << seen.most;
    const std::string sql = "UPDATE prefs SET ivalue = " + std::to_string(i) + " WHERE key = 'metric'";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  EXPECT_EQ(checkpointer->stats().lastResult, SQLITE_OK);
}

// On a slow disk the copy that bounds the log holds the writer far longer than the store waits for a lock
// anyone else holds. A writer committing all the time through it never fails, never says so and loses
// nothing; a lock held as long by another connection is still a failure, and reported.
TEST_F(SqliteFaultTest, TheCheckpointersHeldCopyNeverFailsAWriteButAnotherHoldersLockDoes) {
  auto store = OpenFaulty(dir_.path());
  ASSERT_TRUE(IsFileStore(store.get()));
  struct SlowDisk {
    // Set in a constructor and undone in the destructor, so a failed ASSERT that leaves the test
    // early does not slow down the tests after it.
    SlowDisk() { testsupport::SetSyncDelayMilliseconds(700); }  // a copy's two syncs: 1.4 s
    ~SlowDisk() { testsupport::SetSyncDelayMilliseconds(0); }
  };
  using Clock = std::chrono::steady_clock;
  int written = 0;
  Clock::duration longest{};
  {
    SlowDisk slow;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // Until a held copy has ended, and a while after it.
    for (int after = 0; after<2000; after += store->CheckpointStats().forced> 0) {
      // The loop counter stays at 0 until a forced copy has been counted, then rises by one per
      // write, so 2000 more writes follow it.
      const auto start = Clock::now();
      store->SetInt("metric", ++written);
      longest = std::max(longest, Clock::now() - start);
      ASSERT_TRUE(store->IsSaving()) << "write " << written << ": " << testing::PrintToString(logs_);
      ASSERT_LT(Clock::now(), deadline);
    }
  }
  // The fault was there to be had: one write waited out the held copy, past the store's busy timeout.
  EXPECT_GT(longest, std::chrono::milliseconds(500));
  EXPECT_TRUE(logs_.empty()) << testing::PrintToString(logs_);

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(dir_.File().c_str(), &raw, SQLITE_OPEN_READWRITE, testsupport::FaultyFilesName()),
            SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(raw, sqlite3_close);
  // IMMEDIATE takes the write lock right away, without a write of its own, and keeps it until the
  // ROLLBACK below.
  ASSERT_EQ(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->SetInt("metric", ++written);
  EXPECT_FALSE(store->IsSaving());
  EXPECT_EQ(LinesWith("could not save \"metric\""), 1u) << testing::PrintToString(logs_);
  ASSERT_EQ(sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  other.reset();
  // The lock is released and its connection closed before this, so the retry can save the value
  // that failed, which the last line reads back from the file.
  store->RetryWrites();
  EXPECT_TRUE(store->IsSaving());

  store.reset();
  EXPECT_EQ(Open(dir_.path())->GetInt("metric"), written);
}

TEST_F(SqliteFaultTest, TheFolderIsLockedAtLaunchEvenWhenTheFileCannotBeWritten) {
  SeedFile();
  testsupport::ScopedFileFault readOnly(testsupport::FileFault::ReadOnly);
  auto first = OpenFaulty(dir_.path());
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->IsSaving());
  EXPECT_EQ(first->GetInt("coin"), 12);
  logs_.clear();
  // The first store is not saving, yet it must hold the folder: it may start writing later, and
  // two stores would then overwrite each other's values.
  EXPECT_EQ(OpenFaulty(dir_.path()), nullptr);
  ASSERT_EQ(logs_.size(), 1u);
  EXPECT_NE(logs_[0].find("is in use by another game"), std::string::npos) << logs_[0];
}

TEST_F(SqliteStoreTest, APrefsFileThatIsALinkOrAPipeIsNeverOpened) {
  const std::string outside = dir_.path() + "/outside";
  const std::string data = dir_.path() + "/data";
  // SQLite finds the log and the journal by name beside the database, so a link under one of those
  // names can redirect writes just as one under the main name can.
  struct Case {
    const char* name;
    bool fifo;
  } cases[] = {{"prefs.sqlite3", false},
               {"prefs.sqlite3-wal", false},
               {"prefs.sqlite3-journal", false},
               {"prefs.sqlite3", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.fifo ? " as a FIFO" : " as a link"));
    // The previous store is closed by now. Removing the tree deletes the planted link itself and
    // not the file it points to.
    fs::remove_all(data);
    fs::create_directories(data);
    WriteBytes(outside, "root:x:0:0");
    const std::string planted = data + "/" + c.name;
    if (c.fifo)
      ASSERT_EQ(mkfifo(planted.c_str(), 0644), 0);
    else
      fs::create_symlink(outside, planted);
    logs_.clear();
    auto store = Open(data);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->IsSaving());
    ASSERT_FALSE(logs_.empty());
    EXPECT_NE(logs_[0].find(std::string(c.name) + (c.fifo ? " is not a regular file" : " is a link")),
              std::string::npos)
        << logs_[0];
    // A write, a retry and the close are the moments at which the store could still touch the
    // file, so the outside bytes are compared after the three.
    store->SetInt("coin", 3);
    store->RetryWrites();
    store.reset();
    EXPECT_EQ(ReadBytes(outside), "root:x:0:0");
  }
}

TEST_F(SqliteStoreTest, SecondGameOnTheFolderIsRefusedUntilTheFirstCloses) {
  auto first = Open(dir_.path());
  ASSERT_NE(first, nullptr);
  first->SetInt("gem", 3);
  // Tried in the same process first, then from another one below. A lock that the system counts
  // per process would let this one through.
  EXPECT_EQ(Open(dir_.path()), nullptr);
  ASSERT_EQ(logs_.size(), 1u);
  EXPECT_NE(logs_[0].find("is in use by another game"), std::string::npos) << logs_[0];
  first->SetInt("gem", 4);  // the first keeps its folder and keeps saving
  EXPECT_TRUE(first->IsSaving());

  // Another process is refused the same way, and the game says so and stops with status 1.
  const std::string command = std::string(buildpaths::NorrikBinary()) +
                              " --headless --seconds 1 --data-dir '" + dir_.path() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = pclose(pipe);
  // pclose returns a wait status, not the exit code, so it has to be unpacked first. This also
  // tells a crash from an orderly exit with status 1.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << output;
  EXPECT_NE(output.find("is in use by another game; close that one first"), std::string::npos) << output;
  EXPECT_EQ(first->GetInt("gem"), 4);

  first.reset();
  auto second = Open(dir_.path());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetInt("gem"), 4);
  EXPECT_EQ(second->GetInt("auto", -1), -1);  // the refused game wrote nothing
  EXPECT_EQ(logs_.size(), 1u);
}

// --- Data folder ---

class StoreDataDirTest : public testing::Test {
 protected:
  void SetUp() override {
    // The values are copied into strings, since the pointer from getenv may stop being valid once
    // the variable changes. A variable that is not set is not recorded.
    for (const char* name : {"XDG_DATA_HOME", "HOME"})
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
  }
  void TearDown() override {
    // Both are removed first and then the recorded ones put back, so a variable that was unset
    // before the test is unset again after it.
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  // Null removes the variable, while "" sets it to empty. The cases below need both states.
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(StoreDataDirTest, FollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // An absolute XDG_DATA_HOME wins. Unset, empty or relative, it is passed over for .local/share
  // under HOME, and when HOME is unset or empty too, the folder is taken relative to the current
  // directory.
  for (const Case& c : {
           Case{"/x/data", "/home/u", "/x/data/norrik"},
           Case{nullptr, "/home/u", "/home/u/.local/share/norrik"},
           Case{"", "/home/u", "/home/u/.local/share/norrik"},
           Case{"relative/data", "/home/u", "/home/u/.local/share/norrik"},
           Case{nullptr, nullptr, "./norrik-data"},
           Case{nullptr, "", "./norrik-data"},
       }) {
    Set("XDG_DATA_HOME", c.xdg);
    Set("HOME", c.home);
    EXPECT_EQ(plat::DefaultDataDir(), c.expected)
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
