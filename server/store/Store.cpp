#include "server/store/Store.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "server/store/Migrations.h"
#include "server/store/PostgresDatabase.h"
#include "server/store/Secrets.h"
#include "server/store/SqliteDatabase.h"

namespace srv {

namespace {
// Sessions
const Statement kDeviceAccountRow{
    "SELECT a.id, a.public_id, a.name FROM devices d JOIN accounts a ON a.id = d.account_id "
    "WHERE d.device_hash = $1"};
const Statement kAttachDevice{
    "INSERT INTO devices (device_hash, account_id) VALUES ($1, $2) "
    "ON CONFLICT (device_hash) DO UPDATE SET account_id = excluded.account_id"};
const Statement kAddDevice{
    "INSERT INTO devices (device_hash, account_id) VALUES ($1, $2) ON CONFLICT (device_hash) DO NOTHING "
    "RETURNING account_id"};
const Statement kNewAccount{
    "INSERT INTO accounts (public_id, created_ms) VALUES ($1, $2) RETURNING id, public_id, name"};
const Statement kDropAccount{"DELETE FROM accounts WHERE id = $1"};
// PostgreSQL: a device's sign-in in one statement: its account, made (with the device) when the device is
// new, and the new session. The last column is 0 when another server gave the new device an account first
// (the account made here, left without a device, is dropped).
const Statement kDeviceSession{
    "WITH k AS (SELECT a.id, a.public_id, a.name FROM devices d JOIN accounts a ON a.id = d.account_id "
    "WHERE d.device_hash = $3), "
    "a AS (INSERT INTO accounts (public_id, created_ms) SELECT $1, $2 WHERE NOT EXISTS (SELECT 1 FROM k) "
    "RETURNING id, public_id, name), "
    "d AS (INSERT INTO devices (device_hash, account_id) SELECT $3, id FROM a "
    "ON CONFLICT (device_hash) DO NOTHING RETURNING account_id), "
    "s AS (INSERT INTO sessions (token_hash, account_id, expires_ms) "
    "SELECT $4, x.id, $5 FROM (SELECT id FROM k UNION ALL SELECT account_id FROM d) x RETURNING account_id) "
    "SELECT id, public_id, name, (SELECT COUNT(*) FROM s) FROM k "
    "UNION ALL SELECT id, public_id, name, (SELECT COUNT(*) FROM s) FROM a"};
const Statement kAccountById{"SELECT id, public_id, name FROM accounts WHERE id = $1"};
const Statement kTakeLinkCode{
    "DELETE FROM link_codes WHERE code_hash = $1 AND expires_ms > $2 RETURNING account_id"};
const Statement kNewSession{"INSERT INTO sessions (token_hash, account_id, expires_ms) VALUES ($1, $2, $3)"};
const Statement kDropExpiredSessions{
    "DELETE FROM sessions WHERE token_hash IN (SELECT token_hash FROM sessions WHERE expires_ms <= $1 LIMIT "
    "$2) RETURNING 1"};
const Statement kDropExpiredCodes{
    "DELETE FROM link_codes WHERE code_hash IN (SELECT code_hash FROM link_codes WHERE expires_ms <= $1 "
    "LIMIT $2) RETURNING 1"};
const Statement kSessionAccount{
    "SELECT a.id, a.public_id, s.expires_ms FROM sessions s JOIN accounts a ON a.id = s.account_id "
    "WHERE s.token_hash = $1 AND s.expires_ms > $2"};
const Statement kSetName{"UPDATE accounts SET name = $2, name_key = $3 WHERE id = $1"};
const Statement kNewLinkCode{
    "INSERT INTO link_codes (code_hash, account_id, expires_ms) VALUES ($1, $2, $3)"};

// Saved games
const Statement kGetSave{"SELECT version, data, modified_ms FROM saves WHERE account_id = $1 AND name = $2"};
const Statement kFirstSave{
    "INSERT INTO saves (account_id, name, version, data, modified_ms) VALUES ($1, $2, 1, $3, $4) "
    "ON CONFLICT (account_id, name) DO NOTHING RETURNING version"};
const Statement kNextSave{
    "UPDATE saves SET version = version + 1, data = $4, modified_ms = $5 "
    "WHERE account_id = $1 AND name = $2 AND version = $3 RETURNING version"};

// Achievements
const Statement kUnlock{
    "INSERT INTO achievements (account_id, id, unlocked_ms) VALUES ($1, $2, $3) "
    "ON CONFLICT (account_id, id) DO UPDATE SET unlocked_ms = achievements.unlocked_ms RETURNING "
    "unlocked_ms"};
const Statement kAchievements{
    "SELECT id, unlocked_ms FROM achievements WHERE account_id = $1 ORDER BY unlocked_ms, id"};

// Leaderboards
const Statement kBestSqlite{"SELECT score, reached_ms FROM scores WHERE board = $1 AND account_id = $2"};
const Statement kBestPostgres{
    "SELECT score, reached_ms FROM scores WHERE board = $1 AND account_id = $2 FOR UPDATE"};
const Statement kInsertScore{
    "INSERT INTO scores (board, account_id, score, reached_ms, verified) VALUES ($1, $2, $3, $4, $5)"};
const Statement kUpdateScore{
    "UPDATE scores SET score = $3, reached_ms = $4, verified = $5 WHERE board = $1 AND account_id = $2"};
const Statement kMarkVerified{"UPDATE scores SET verified = 1 WHERE board = $1 AND account_id = $2"};
const Statement kKeepReplay{
    "INSERT INTO replays (board, account_id, score, reached_ms, data) VALUES ($1, $2, $3, $4, $5) "
    "ON CONFLICT (board, account_id) DO UPDATE SET score = excluded.score, reached_ms = excluded.reached_ms, "
    "data = excluded.data WHERE excluded.score > replays.score"};
const Statement kBestReplay{
    "SELECT r.score, r.reached_ms, r.data FROM replays r JOIN accounts a ON a.id = r.account_id "
    "WHERE r.board = $1 AND a.public_id = $2"};
// A best score moving from one score to another: -1 on the old score's range at each level, +1 on the new
// one's, in one statement ($1 board, $2 shard, then level, bucket and change for each of eight rows). Rows
// naming one range twice are summed first; an unchanged range is written with +0.
#define NORRIK_COUNT_ROW(l, b, d) \
  "(CAST($" #l " AS INTEGER), CAST($" #b " AS BIGINT), CAST($" #d " AS BIGINT))"
const Statement kCount{
    "INSERT INTO rank_counts (board, level, bucket, shard, n) "
    "SELECT $1, v.column1, v.column2, $2, SUM(v.column3) FROM (VALUES " NORRIK_COUNT_ROW(3, 4, 5) ", " NORRIK_COUNT_ROW(6, 7, 8) ", "
    NORRIK_COUNT_ROW(9, 10, 11) ", " NORRIK_COUNT_ROW(12, 13, 14) ", " NORRIK_COUNT_ROW(15, 16, 17) ", "
    NORRIK_COUNT_ROW(18, 19, 20) ", " NORRIK_COUNT_ROW(21, 22, 23) ", " NORRIK_COUNT_ROW(24, 25, 26) ") "
    "AS v WHERE true GROUP BY v.column1, v.column2 ORDER BY v.column1, v.column2 "
    "ON CONFLICT (board, level, bucket, shard) DO UPDATE SET n = rank_counts.n + excluded.n"};
#undef NORRIK_COUNT_ROW
// How many entries are ahead of the entry p on board $1: the count table's ranges above p.score, widest
// first (4 levels of 6 bits, see Store::kLevelBits), then the ties reached earlier.
#define NORRIK_AHEAD                                                               \
  "(SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = $1 AND level = 3 "   \
  "AND bucket > (p.score >> 18)) "                                                 \
  "+ (SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = $1 AND level = 2 " \
  "AND bucket > (p.score >> 12) AND bucket < (((p.score >> 18) + 1) << 6)) "       \
  "+ (SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = $1 AND level = 1 " \
  "AND bucket > (p.score >> 6) AND bucket < (((p.score >> 12) + 1) << 6)) "        \
  "+ (SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = $1 AND level = 0 " \
  "AND bucket > p.score AND bucket < (((p.score >> 6) + 1) << 6)) "                \
  "+ (SELECT COUNT(*) FROM scores t WHERE t.board = $1 AND t.score = p.score AND " \
  "(t.reached_ms < p.reached_ms OR (t.reached_ms = p.reached_ms AND t.account_id < p.account_id)))"
static_assert(Store::kLevels == 4 && Store::kLevelBits == 6, "NORRIK_AHEAD spells out the levels");
// The caller's ($2) best score on the board, when reached, and how many entries are ahead.
const Statement kStanding{"SELECT p.score, p.reached_ms, " NORRIK_AHEAD
                          " FROM scores p WHERE p.board = $1 AND p.account_id = $2"};
#define NORRIK_ENTRY                                                                           \
  "SELECT s.score, s.reached_ms, s.account_id, a.public_id, a.name, s.verified FROM scores s " \
  "JOIN accounts a ON a.id = s.account_id "
const Statement kTiesBefore{
    NORRIK_ENTRY
    "WHERE s.board = $1 AND s.score = $2 AND (s.reached_ms < $3 OR (s.reached_ms = $3 AND "
    "s.account_id < $4)) ORDER BY s.reached_ms DESC, s.account_id DESC LIMIT $5"};
const Statement kHigher{
    NORRIK_ENTRY
    "WHERE s.board = $1 AND s.score > $2 ORDER BY s.score, s.reached_ms DESC, s.account_id DESC "
    "LIMIT $3"};
const Statement kTiesAfter{
    NORRIK_ENTRY
    "WHERE s.board = $1 AND s.score = $2 AND (s.reached_ms > $3 OR (s.reached_ms = $3 AND "
    "s.account_id > $4)) ORDER BY s.reached_ms, s.account_id LIMIT $5"};
const Statement kLower{
    NORRIK_ENTRY
    "WHERE s.board = $1 AND s.score < $2 ORDER BY s.score DESC, s.reached_ms, s.account_id LIMIT $3"};
const Statement kEntryOf{NORRIK_ENTRY "WHERE s.board = $1 AND s.account_id = $2"};
// The top $2 entries (first column 0) and the caller's ($3) standing (1: its score, reached time and the
// entries ahead), in one statement.
const Statement kTopAndStanding{
    "SELECT 0, t.* FROM (" NORRIK_ENTRY
    "WHERE s.board = $1 ORDER BY s.score DESC, s.reached_ms, s.account_id LIMIT $2) t "
    "UNION ALL SELECT 1, p.score, p.reached_ms, " NORRIK_AHEAD
    ", '', '', 0 FROM scores p WHERE p.board = $1 AND p.account_id = $3 "
    "ORDER BY 1, 2 DESC, 3, 4"};
#undef NORRIK_ENTRY
#undef NORRIK_AHEAD

// Analytics
const Statement kAddEvent{
    "INSERT INTO analytics_events (insert_id, received_ms, event) VALUES ($1, $2, $3) ON CONFLICT DO "
    "NOTHING"};
const Statement kEventsAfter{
    "SELECT id, received_ms, event FROM analytics_events WHERE id > $1 ORDER BY id LIMIT 1000"};

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

Account ReadAccount(const SqlRow& r) {
  return Account{AsInt(r[0]), AsText(r[1]), AsText(r[2])};
}

struct Place {
  int64_t score, reachedMs, account;
};

// The caller's entry on the board for a write about to change it (locked in PostgreSQL), if any.
std::optional<Place> PlaceOf(Connection& c, bool pg, const std::string& board, int64_t account) {
  auto row = c.One(pg ? kBestPostgres : kBestSqlite, {board, account});
  if (!row) return std::nullopt;
  return Place{AsInt((*row)[0]), AsInt((*row)[1]), account};
}

struct Standing {
  Place place;
  int64_t rank;
};

// The caller's entry and rank, in one statement; none without a score on the board.
std::optional<Standing> StandingOf(Connection& c, const std::string& board, int64_t account) {
  auto row = c.One(kStanding, {board, account});
  if (!row) return std::nullopt;
  return Standing{Place{AsInt((*row)[0]), AsInt((*row)[1]), account}, 1 + AsInt((*row)[2])};
}

// The count rows a best score adds to (+1) or leaves (-1), one per level.
void Count(std::vector<SqlValue>& params, int64_t score, int64_t delta) {
  for (int level = 0; level < Store::kLevels; ++level) {
    params.emplace_back(int64_t(level));
    params.emplace_back(score >> (Store::kLevelBits * level));
    params.emplace_back(delta);
  }
}

// An entry from the columns of NORRIK_ENTRY, starting at column `at`.
BoardEntry ReadEntry(const SqlRow& r, int64_t rank, size_t at = 0) {
  return BoardEntry{rank, AsText(r[at + 4]), AsInt(r[at]), AsText(r[at + 3]), AsInt(r[at + 5]) != 0};
}
}  // namespace

std::unique_ptr<Database> Store::OpenDatabase(const std::string& where, int poolSize, bool fullSync,
                                              int writeGroups) {
  if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0)
    return std::make_unique<PostgresDatabase>(where, poolSize, writeGroups);
  return std::make_unique<SqliteDatabase>(
      where, fullSync ? SqliteDatabase::Sync::Full : SqliteDatabase::Sync::Normal);
}

Store::Store(std::unique_ptr<Database> db) : db_(std::move(db)) {
  Migrate(*db_);
}

std::optional<Store::SignedIn> Store::SignIn(const std::string& device,
                                             const std::optional<std::string>& linkCode, int64_t nowMs) {
  const std::string deviceHash = Sha256Hex("device:" + device);
  SignedIn s;
  s.token = RandomToken();
  const SqlValue session = Sha256Hex(s.token), expires = nowMs + kSessionLifeMs;
  std::optional<int64_t> orphan;  // an account made for a device that turned out to have one
  if (!linkCode && db_->dialect() == Database::Dialect::Postgres) {
    const SqlRow row =
        db_->WriteOne(kDeviceSession, {RandomHex(8), nowMs, deviceHash, session, expires}).at(0);
    if (AsInt(row[3]) == 1) {
      s.account = ReadAccount(row);
      return s;
    }
    orphan = AsInt(row[0]);
  }
  std::optional<SignedIn> out;
  db_->Write([&](Connection& c) {
    out.reset();
    if (linkCode) {
      auto row = c.One(kTakeLinkCode, {Sha256Hex("link:" + *linkCode), nowMs});
      if (!row) return;
      const int64_t account = AsInt((*row)[0]);
      c.Run(kAttachDevice, {deviceHash, account});
      s.account = ReadAccount(c.One(kAccountById, {account}).value());
    } else if (orphan) {
      c.Run(kDropAccount, {*orphan});
      s.account = ReadAccount(c.One(kDeviceAccountRow, {deviceHash}).value());
    } else if (auto known = c.One(kDeviceAccountRow, {deviceHash})) {
      // A device seen before (every sign-in but its first): its account, and the new session below.
      s.account = ReadAccount(*known);
    } else {
      s.account = ReadAccount(c.One(kNewAccount, {RandomHex(8), nowMs}).value());
      if (!c.One(kAddDevice, {deviceHash, s.account.id})) {
        // Another server gave this device an account a moment before: that one is the device's.
        c.Run(kDropAccount, {s.account.id});
        s.account = ReadAccount(c.One(kDeviceAccountRow, {deviceHash}).value());
      }
    }
    c.Run(kNewSession, {session, s.account.id, expires});
    out = s;
  });
  return out;
}

void Store::OpenAll() {
  // Sign-ins, the token's account, saved games, score posts and the top: what every player sends.
  db_->OpenAll({&kDeviceSession, &kSessionAccount, &kGetSave, &kFirstSave, &kNextSave, &kBestPostgres,
                &kInsertScore, &kUpdateScore, &kCount, &kStanding, &kTopAndStanding, &kUnlock});
}

size_t Store::SweepExpired(int64_t nowMs) {
  size_t dropped = 0;
  for (const Statement* drop : {&kDropExpiredSessions, &kDropExpiredCodes})
    for (;;) {
      const size_t n = db_->WriteOne(*drop, {nowMs, int64_t(kSweepBatch)}).size();
      dropped += n;
      if (n < kSweepBatch) break;
    }
  return dropped;
}

std::optional<Account> Store::Authenticate(const std::string& token, int64_t nowMs) {
  const std::string hash = Sha256Hex(token);
  {
    std::lock_guard<std::mutex> lock(sessionsMutex_);
    auto it = sessions_.find(hash);
    if (it != sessions_.end()) {
      if (nowMs < it->second.expiresMs && nowMs - it->second.readMs < kSessionMemoryMs)
        return it->second.account;
      sessions_.erase(it);
    }
  }
  std::optional<KnownSession> found;
  db_->Read([&](Connection& c) {
    if (auto row = c.One(kSessionAccount, {hash, nowMs}))
      found = KnownSession{Account{AsInt((*row)[0]), AsText((*row)[1]), ""}, AsInt((*row)[2]), nowMs};
  });
  if (!found) return std::nullopt;
  std::lock_guard<std::mutex> lock(sessionsMutex_);
  if (sessions_.size() >= kSessionMemory)
    std::erase_if(sessions_, [&](const auto& e) { return nowMs - e.second.readMs >= kSessionMemoryMs; });
  if (sessions_.size() >= kSessionMemory) sessions_.clear();
  sessions_.insert_or_assign(hash, *found);
  return found->account;
}

std::optional<Account> Store::AccountById(int64_t account) {
  std::optional<Account> out;
  db_->Read([&](Connection& c) {
    if (auto row = c.One(kAccountById, {account})) out = ReadAccount(*row);
  });
  return out;
}

bool Store::SetName(int64_t account, const std::string& name) {
  try {
    db_->WriteOne(kSetName, {account, name, Lower(name)});
    return true;
  } catch (const ConstraintViolation&) {
    return false;
  }
}

std::string Store::NewLinkCode(int64_t account, int64_t nowMs) {
  for (;;) {
    const std::string code = RandomLinkCode();
    try {
      db_->WriteOne(kNewLinkCode, {Sha256Hex("link:" + code), account, nowMs + kLinkCodeLifeMs});
      return code;
    } catch (const ConstraintViolation&) {
      // a live code drawn twice: draw again
    }
  }
}

std::optional<SavedGame> Store::GetSave(int64_t account, const std::string& name) {
  std::optional<SavedGame> out;
  db_->Read([&](Connection& c) {
    if (auto r = c.One(kGetSave, {account, name}))
      out = SavedGame{AsInt((*r)[0]), AsText((*r)[1]), AsInt((*r)[2])};
  });
  return out;
}

Store::PutResult Store::PutSave(int64_t account, const std::string& name, int64_t replaces,
                                const std::string& data, int64_t modifiedMs) {
  PutResult out;
  // One statement that writes only over the version named; when it does not, the stored copy is read after.
  const std::vector<SqlRow> rows =
      replaces == 0 ? db_->WriteOne(kFirstSave, {account, name, data, modifiedMs})
                    : db_->WriteOne(kNextSave, {account, name, replaces, data, modifiedMs});
  if (!rows.empty()) {
    out.written = true;
    out.version = AsInt(rows.front()[0]);
    return out;
  }
  if (auto stored = GetSave(account, name))
    out.stored = std::move(stored);
  else
    out.stored = SavedGame{0, "", 0};  // nothing stored: the write should have named version 0
  return out;
}

int64_t Store::Unlock(int64_t account, const std::string& id, int64_t nowMs) {
  return AsInt(db_->WriteOne(kUnlock, {account, id, nowMs}).at(0)[0]);
}

std::vector<std::pair<std::string, int64_t>> Store::Achievements(int64_t account) {
  std::vector<std::pair<std::string, int64_t>> out;
  db_->Read([&](Connection& c) {
    out.clear();
    for (const SqlRow& r : c.Run(kAchievements, {account})) out.emplace_back(AsText(r[0]), AsInt(r[1]));
  });
  return out;
}

Store::ScoreResult Store::PostScore(int64_t account, const std::string& board, int64_t score, bool verified,
                                    int64_t nowMs, const std::string* replay) {
  const bool pg = db_->dialect() == Database::Dialect::Postgres;
  ScoreResult out;
  if (!verified) {
    // Most of a player's runs do not beat their best: such a post reads the standing and writes nothing.
    std::optional<Standing> standing;
    db_->Read([&](Connection& c) { standing = StandingOf(c, board, account); });
    if (standing && score <= standing->place.score) return ScoreResult{standing->place.score, standing->rank};
  }
  db_->Write([&](Connection& c) {
    std::optional<Place> place = PlaceOf(c, pg, board, account);
    if (!place || score > place->score) {
      if (place)
        c.Run(kUpdateScore, {board, account, score, nowMs, int64_t(verified)});
      else
        c.Run(kInsertScore, {board, account, score, nowMs, int64_t(verified)});
      if (verified && replay) c.Run(kKeepReplay, {board, account, score, nowMs, *replay});
      // The rank before the count rows move is already the new score's: the ranges it sums lie above the
      // new score, and the player's old and new counts both lie at or below it. So the count rows, which
      // every post of a similar score needs, are written last and stay locked only until the commit.
      const Standing standing = StandingOf(c, board, account).value();
      out = ScoreResult{standing.place.score, standing.rank};
      // Rows are written in (level, bucket) order, so concurrent posts lock them in one order.
      std::vector<SqlValue> counts{board, account % kShards};
      if (place)
        Count(counts, place->score, -1);
      else
        Count(counts, score, 0);  // nothing to leave: the new ranges twice, once with +0
      Count(counts, score, +1);
      c.Run(kCount, counts);
      return;
    }
    if (verified && score == place->score) c.Run(kMarkVerified, {board, account});
    if (verified && replay) c.Run(kKeepReplay, {board, account, score, nowMs, *replay});
    const Standing standing = StandingOf(c, board, account).value();
    out = ScoreResult{standing.place.score, standing.rank};
  });
  return out;
}

std::optional<Store::KeptReplay> Store::BestReplay(const std::string& board, const std::string& account) {
  std::optional<KeptReplay> out;
  db_->Read([&](Connection& c) {
    out.reset();
    if (auto row = c.One(kBestReplay, {board, account}))
      out = KeptReplay{AsInt((*row)[0]), AsInt((*row)[1]), AsText((*row)[2])};
  });
  return out;
}

BoardPage Store::Top(const std::string& board, int limit, int64_t account) {
  BoardPage page;
  db_->Read([&](Connection& c) {
    page = BoardPage{};
    int64_t rank = 0;
    for (const SqlRow& r : c.Run(kTopAndStanding, {board, int64_t(limit), account}))
      if (AsInt(r[0]) == 0)
        page.entries.push_back(ReadEntry(r, ++rank, 1));
      else
        page.me = 1 + AsInt(r[3]);
  });
  return page;
}

BoardPage Store::Around(const std::string& board, int radius, int64_t account) {
  BoardPage page;
  db_->Read([&](Connection& c) {
    page = BoardPage{};
    const std::optional<Standing> standing = StandingOf(c, board, account);
    if (!standing) return;
    const Place* me = &standing->place;
    const int64_t rank = standing->rank;
    page.me = rank;
    const int64_t want = radius;
    // Ahead: the ties reached earlier, nearest first, then the higher scores, lowest first.
    std::vector<SqlRow> ahead = c.Run(kTiesBefore, {board, me->score, me->reachedMs, account, want});
    if (int64_t(ahead.size()) < want)
      for (SqlRow& r : c.Run(kHigher, {board, me->score, want - int64_t(ahead.size())}))
        ahead.push_back(std::move(r));
    for (size_t i = ahead.size(); i-- > 0;)
      page.entries.push_back(ReadEntry(ahead[i], rank - int64_t(i) - 1));
    if (auto mine = c.One(kEntryOf, {board, account})) page.entries.push_back(ReadEntry(*mine, rank));
    std::vector<SqlRow> behind = c.Run(kTiesAfter, {board, me->score, me->reachedMs, account, want});
    if (int64_t(behind.size()) < want)
      for (SqlRow& r : c.Run(kLower, {board, me->score, want - int64_t(behind.size())}))
        behind.push_back(std::move(r));
    for (size_t i = 0; i < behind.size(); ++i)
      page.entries.push_back(ReadEntry(behind[i], rank + int64_t(i) + 1));
  });
  return page;
}

size_t Store::AddAnalytics(const std::vector<AnalyticsEvent>& events, int64_t nowMs) {
  db_->Write([&](Connection& c) {
    for (const AnalyticsEvent& e : events)
      c.Run(kAddEvent, {e.insertId ? SqlValue(*e.insertId) : SqlValue(std::monostate{}), nowMs, e.json});
  });
  return events.size();
}

size_t Store::ExportAnalytics(std::ostream& out, int64_t afterId) {
  size_t total = 0;
  for (;;) {
    std::vector<SqlRow> rows;
    db_->Read([&](Connection& c) { rows = c.Run(kEventsAfter, {afterId}); });
    for (const SqlRow& r : rows) {
      nlohmann::ordered_json line;
      line["id"] = AsInt(r[0]);
      line["received_ms"] = AsInt(r[1]);
      line["event"] = nlohmann::ordered_json::parse(AsText(r[2]), nullptr, false);
      out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
      afterId = AsInt(r[0]);
    }
    total += rows.size();
    if (rows.size() < 1000) return total;
  }
}

}  // namespace srv
