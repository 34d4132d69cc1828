// The databases under the store: many writes at once, some failing, each keeping its own outcome.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tests/server/ServerFixture.h"

namespace srvtest {
namespace {

class Writes : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres" && !PostgresUrl()) GTEST_SKIP() << "NORRIK_TEST_POSTGRES_URL is not set";
    store_ = std::make_unique<TestStore>(GetParam());
    db_ = store_->Open();
    db().Write(
        [](srv::Connection& c) { c.Execute("CREATE TABLE marks (k INTEGER PRIMARY KEY, who INTEGER)"); });
  }
  srv::Database& db() { return db_->database(); }
  std::set<int64_t> Keys() {
    static const srv::Statement all{"SELECT k FROM marks"};
    std::set<int64_t> keys;
    db().Read([&](srv::Connection& c) {
      for (const srv::SqlRow& r : c.Run(all, {})) keys.insert(srv::AsInt(r[0]));
    });
    return keys;
  }
  std::unique_ptr<TestStore> store_;
  std::unique_ptr<srv::Store> db_;
};

struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const srv::Statement kMark{"INSERT INTO marks (k, who) VALUES ($1, $2)"};
const srv::Statement kMarkReturning{"INSERT INTO marks (k, who) VALUES ($1, $2) RETURNING who"};
const srv::Statement kMarkOf{"SELECT who FROM marks WHERE k = $1"};

// Writes queue up behind one held open, so they meet at the writer (SQLite) or in one group (PostgreSQL,
// its single statements) together: the ones that fail (a key taken, a write that throws after inserting)
// leave nothing behind and get their own error; every other one gets its own rows back and is committed,
// and seen by a fresh read, when its call returns.
TEST_P(Writes, WritesMeetingAtTheWriterKeepTheirOwnOutcome) {
  // One group at a time on PostgreSQL, so the held one makes the others queue.
  db_.reset();
  db_ = std::make_unique<srv::Store>(srv::Store::OpenDatabase(store_->where(), 8, false, 1));
  ASSERT_NO_THROW(db().WriteOne(kMark, {int64_t(1000), int64_t(0)}));
  enum class Kind { Statement, TakenKey, Transaction, ThrowsAfterInsert };
  struct Case {
    Kind kind;
    int64_t key;
  };
  std::vector<Case> cases;
  for (int64_t i = 1; i <= 32; ++i) {
    const Kind kind = i % 5 == 0   ? Kind::TakenKey
                      : i % 7 == 0 ? Kind::ThrowsAfterInsert
                      : i % 3 == 0 ? Kind::Transaction
                                   : Kind::Statement;
    cases.push_back({kind, kind == Kind::TakenKey ? 1000 : i});
  }

  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::thread holder([&] {
    if (GetParam() == "postgres") {
      static const srv::Statement slow{"INSERT INTO marks (k, who) SELECT $1, $2 FROM pg_sleep(0.3)"};
      db().WriteOne(slow, {int64_t(2000), int64_t(0)});
      return;
    }
    db().Write([&](srv::Connection& c) {
      c.Run(kMark, {int64_t(2000), int64_t(0)});
      std::unique_lock<std::mutex> lock(m);
      cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
    });
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::vector<std::string> outcome(cases.size());
  std::vector<std::thread> writers;
  for (size_t i = 0; i < cases.size(); ++i)
    writers.emplace_back([&, i] {
      const Case& w = cases[i];
      const int64_t who = int64_t(i + 1);
      try {
        if (w.kind == Kind::Statement || w.kind == Kind::TakenKey) {
          const std::vector<srv::SqlRow> rows = db().WriteOne(kMarkReturning, {w.key, who});
          if (rows.size() != 1 || srv::AsInt(rows[0][0]) != who) {
            outcome[i] = "another write's rows";
            return;
          }
        } else {
          db().Write([&](srv::Connection& c) {
            c.Run(kMark, {w.key, who});
            if (w.kind == Kind::ThrowsAfterInsert) throw Refused("changed its mind");
          });
        }
        // Answered: it must be committed already.
        std::optional<srv::SqlRow> row;
        db().Read([&](srv::Connection& c) { row = c.One(kMarkOf, {w.key}); });
        outcome[i] = row && srv::AsInt((*row)[0]) == who ? "committed" : "answered, not committed";
      } catch (const srv::ConstraintViolation&) {
        outcome[i] = "constraint";
      } catch (const Refused&) {
        outcome[i] = "refused";
      } catch (const std::exception& e) {
        outcome[i] = std::string("other: ") + e.what();
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  holder.join();
  for (std::thread& t : writers) t.join();

  std::set<int64_t> expected{1000, 2000};
  for (size_t i = 0; i < cases.size(); ++i) {
    const char* want = cases[i].kind == Kind::TakenKey            ? "constraint"
                       : cases[i].kind == Kind::ThrowsAfterInsert ? "refused"
                                                                  : "committed";
    EXPECT_EQ(outcome[i], want) << "write " << i;
    if (std::string(want) == "committed") expected.insert(cases[i].key);
  }
  EXPECT_EQ(Keys(), expected);
}

// Sign-ins arriving all at once on one store: each device gets one account, every token works.
TEST_P(Writes, ABurstOfSignInsGivesEachDeviceOneAccount) {
  constexpr int kDevices = 40;
  std::vector<std::string> accounts(kDevices * 2);
  std::vector<std::thread> threads;
  for (int i = 0; i < kDevices * 2; ++i)
    threads.emplace_back([&, i] {
      const std::string device = "burst-device-" + std::to_string(1000 + i % kDevices);
      if (auto s = db_->SignIn(device, std::nullopt, 1'800'000'000'000)) {
        auto me = db_->Authenticate(s->token, 1'800'000'000'001);
        accounts[size_t(i)] = me ? me->publicId : "token refused";
        if (me && me->publicId != s->account.publicId) accounts[size_t(i)] = "another account";
      }
    });
  for (std::thread& t : threads) t.join();
  std::set<std::string> distinct;
  for (int i = 0; i < kDevices; ++i) {
    EXPECT_EQ(accounts[size_t(i)].size(), 16u) << accounts[size_t(i)];
    EXPECT_EQ(accounts[size_t(i)], accounts[size_t(i + kDevices)]) << "device " << i;
    distinct.insert(accounts[size_t(i)]);
  }
  EXPECT_EQ(distinct.size(), size_t(kDevices));
}

// A pool opened at start: every connection is there, with the statements asked for already prepared.
TEST_P(Writes, APoolOpenedAtStartHasEveryConnectionPrepared) {
  if (GetParam() != "postgres") GTEST_SKIP() << "SQLite has no pool to open";
  db().OpenAll({&kMark, &kMarkOf});
  static const srv::Statement prepared{
      "SELECT COUNT(*) FROM pg_prepared_statements WHERE statement = $1 OR statement = $2"};
  static const srv::Statement backend{"SELECT pg_backend_pid()"};
  // Eight reads held at once take all eight connections; each finds both statements prepared.
  constexpr int kPool = 8;
  std::mutex m;
  std::condition_variable cv;
  int inside = 0;
  std::set<int64_t> backends;
  std::vector<int64_t> counts(kPool);
  std::vector<std::thread> readers;
  for (int i = 0; i < kPool; ++i)
    readers.emplace_back([&, i] {
      db().Read([&](srv::Connection& c) {
        counts[size_t(i)] = srv::AsInt(c.One(prepared, {kMark.sql, kMarkOf.sql}).value()[0]);
        const int64_t pid = srv::AsInt(c.One(backend, {}).value()[0]);
        std::unique_lock<std::mutex> lock(m);
        backends.insert(pid);
        ++inside;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return inside == kPool; });
      });
    });
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(backends.size(), size_t(kPool));
  for (int i = 0; i < kPool; ++i) EXPECT_EQ(counts[size_t(i)], 2) << "connection " << i;
}

INSTANTIATE_TEST_SUITE_P(Stores, Writes, ::testing::Values("sqlite", "postgres"), StoreName);

}  // namespace
}  // namespace srvtest
