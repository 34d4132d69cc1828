/*
 * Answers the game client's HTTP requests from maps in memory, so a test can both arrange the
 * server's state and look at what the client sent. A request first passes the pre-routing handler,
 * which records it and may turn it away, and then reaches its route's handler. A session request
 * must come first, because it hands out the token that the other routes look up to find the
 * account. The route handlers run on the server's threads and share the maps under one mutex,
 * which a test must also hold when it touches them.
 */
#pragma once
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/LocalHttpServer.h"

// A small game server of the tests' own, in memory, speaking the routes the game's client uses: sessions
// by device (and link code), display names, saved games with versions, unlocks, scores and the two
// leaderboard reads, and the replays of verified places. `failNext` answers that many requests with 503 first, `limitNext` that many with 429 and
// `Retry-After: <retryAfter>` (after the failures); `requests` counts them by route.
class FakeGameServer {
 public:
  // One stored copy of a saved game. Version 0 means nothing has been uploaded yet, and each
  // accepted upload adds one.
  struct Save {
    int64_t version = 0;
    std::string data;  // base64, as sent
    int64_t modifiedMs = 0;
  };
  // An account's best result on one board. The account is repeated here, although it is also the
  // map's key, because ranking copies the scores out of the map and would otherwise lose it.
  struct Score {
    std::string account;
    int64_t score = 0;
    // Taken from a counter that starts at 1, so 0 marks an entry that has had no score posted.
    int64_t order = 0;  // who reached it first
  };

  std::atomic<int> failNext{0};
  std::atomic<int> limitNext{0};
  // Not recursive: the private helpers that read the maps expect the caller to hold it and do not
  // lock it themselves, and `count` must not be called while holding it.
  std::mutex mutex;
  std::string retryAfter = "3";  // under the mutex
  std::map<std::string, std::string> deviceAccount, tokenAccount, names, linkCodes;
  std::map<std::string, std::map<std::string, Save>> saves;    // account -> name -> copy
  std::map<std::string, std::vector<std::string>> unlocked;    // account -> ids
  std::map<std::string, std::map<std::string, Score>> boards;  // board -> account -> best
  std::map<std::string, int> requests;                         // "METHOD /route" -> count
  std::vector<std::string> authorizations;                     // every Authorization header seen
  std::vector<nlohmann::json> scorePosts;                      // every score post's body, in order
  std::map<std::string, std::string> replays;  // account -> the replay served (base64): its place is verified
  // Under the mutex: when set, score posts are answered 422 with this message.
  std::optional<std::string> refuseScores;

  // The routes are added first and the server started last, so no request can arrive before its
  // handler exists.
  FakeGameServer() {
    using httplib::Request;
    using httplib::Response;
    // Runs ahead of the route lookup. Its lock is released on return, before a route handler takes
    // the same mutex.
    http_.server.set_pre_routing_handler([this](const Request& req, Response& res) {
      std::lock_guard lock(mutex);
      // Counted before the failure checks, so a request answered 503 or 429 counts as well; a
      // client that fails once and retries shows up as 2.
      requests[req.method + " " + Route(req.path)]++;
      if (req.has_header("Authorization")) authorizations.push_back(req.get_header_value("Authorization"));
      if (failNext > 0) {
        --failNext;
        Error(res, 503, "unavailable");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (limitNext > 0) {
        --limitNext;
        Error(res, 429, "rate_limited");
        res.set_header("Retry-After", retryAfter);
        return httplib::Server::HandlerResponse::Handled;
      }
      // Unhandled lets the request go on to its route.
      return httplib::Server::HandlerResponse::Unhandled;
    });
    // Starts a session for a device, making its account on first sight, or moves the device to
    // another account when a link code comes along.
    http_.server.Post("/v1/session", [this](const Request& req, Response& res) {
      std::lock_guard lock(mutex);
      // With exceptions off, a malformed body gives a discarded value, which is not an object, so
      // it ends as 400 through the empty device below.
      const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
      const std::string device = body.is_object() ? body.value("device", "") : "";
      if (device.size() < 16) return Error(res, 400, "bad_device");
      if (body.contains("link_code")) {
        auto it = linkCodes.find(body.value("link_code", ""));
        if (it == linkCodes.end()) return Error(res, 404, "link_code");
        // Only the device's entry moves. Tokens it was given earlier still lead to the old
        // account, and that account's saves and scores stay where they are.
        deviceAccount[device] = it->second;
        // A code works once; a second use finds nothing and gets 404.
        linkCodes.erase(it);
      }
      // The lookup adds an empty entry for a new device before the size is read, so the first
      // device gets acc1 and the second acc2. A device that has just been linked already has its
      // account here and keeps it.
      std::string& account = deviceAccount[device];
      if (account.empty()) account = "acc" + std::to_string(deviceAccount.size());
      // A new token for each session; the earlier ones stay valid.
      const std::string token = "tok" + std::to_string(++tokens_);
      tokenAccount[token] = account;
      Json(res, {{"account", account}, {"token", token}, {"name", names[account]}, {"expires_in", 2592000}});
    });
    http_.server.Put("/v1/me/name", [this](const Request& req, Response& res) {
      std::lock_guard lock(mutex);
      const std::string account = Account(req);
      if (account.empty()) return Error(res, 401, "token");
      const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
      const std::string name = body.is_object() ? body.value("name", "") : "";
      // The length is in bytes, so a name with multi-byte characters reaches the limit of 20 with
      // fewer letters.
      if (name.empty() || name.size() > 20) return Error(res, 400, "bad_name");
      // Names are unique without regard to case. The account's own entry is skipped so that it can
      // send its name again or change only its case; accounts with no name hold an empty string,
      // which cannot match here.
      for (const auto& [other, taken] : names)
        if (other != account && Lower(taken) == Lower(name)) return Error(res, 409, "name_taken");
      names[account] = name;
      Json(res, {{"name", name}});
    });
    http_.server.Post("/v1/me/link-code", [this](const Request& req, Response& res) {
      std::lock_guard lock(mutex);
      const std::string account = Account(req);
      if (account.empty()) return Error(res, 401, "token");
      // The last character follows the number of codes waiting: with none it is 2, with one it is
      // 3.
      const std::string code = "K7M3QX2" + std::string(1, "23456789"[linkCodes.size() % 8]);
      linkCodes[code] = account;
      Json(res, {{"code", code}, {"expires_in", 600}});
    });
    http_.server.Get(R"(/v1/saves/([A-Za-z0-9_.-]+))", [this](const Request& req, Response& res) {
      std::lock_guard lock(mutex);
      const std::string account = Account(req);
      if (account.empty()) return Error(res, 401, "token");
      auto& mine = saves[account];
      // The first capture of the route's pattern is the save's name.
      auto it = mine.find(req.matches[1]);
      if (it == mine.end()) return Error(res, 404, "no_save");
      Json(res, {{"name", it->first},
                 {"version", it->second.version},
                 {"data", it->second.data},
                 {"modified_ms", it->second.modifiedMs}});
    });
    // Stores a copy only when the client names the version it last saw, so an upload based on an
    // older copy cannot overwrite a newer one.
    http_.server.Put(R"(/v1/saves/([A-Za-z0-9_.-]+))", [this](const Request& req, Response& res) {
      std::lock_guard lock(mutex);
      const std::string account = Account(req);
      if (account.empty()) return Error(res, 401, "token");
      const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
      if (!body.is_object() || !body.contains("version") || !body.contains("data"))
        return Error(res, 400, "bad_save");
      // A name not saved before starts at version 0, so the first upload must send 0 and is
      // answered with 1. Sending 0 again then gets 409.
      Save& s = saves[account][req.matches[1]];
      if (body["version"].get<int64_t>() != s.version) {
        // The conflict answer carries the stored copy, so the client can resolve it without a
        // second request.
        nlohmann::json out{
            {"error", "conflict"},
            {"message", "stored version differs"},
            {"stored", {{"version", s.version}, {"data", s.data}, {"modified_ms", s.modifiedMs}}}};
        res.status = 409;
        res.set_content(out.dump(), "application/json");
        return;
      }
      s.version += 1;
      s.data = body["data"].get<std::string>();
      s.modifiedMs = body.value("modified_ms", int64_t(0));
      Json(res, {{"version", s.version}});
    });
    http_.server.Post(R"(/v1/achievements/([A-Za-z0-9_.-]+))", [this](const Request& req, Response& res) {
      std::lock_guard lock(mutex);
      const std::string account = Account(req);
      if (account.empty()) return Error(res, 401, "token");
      auto& ids = unlocked[account];
      // Unlocking again adds nothing and still succeeds; the list keeps the order of first
      // unlocks.
      if (std::find(ids.begin(), ids.end(), req.matches[1]) == ids.end()) ids.push_back(req.matches[1]);
      Json(res, {{"id", req.matches[1]}, {"unlocked_ms", 1}});
    });
    http_.server.Get("/v1/achievements", [this](const Request& req, Response& res) {
      std::lock_guard lock(mutex);
      const std::string account = Account(req);
      if (account.empty()) return Error(res, 401, "token");
      nlohmann::json list = nlohmann::json::array();
      // The times are just positions, 1 for the first unlock and 2 for the next, so answers are
      // the same on each run.
      int64_t ms = 0;
      for (const std::string& id : unlocked[account]) list.push_back({{"id", id}, {"unlocked_ms", ++ms}});
      Json(res, {{"achievements", list}});
    });
    http_.server.Post(R"(/v1/leaderboards/([A-Za-z0-9_.-]+)/scores)", [this](const Request& req,
                                                                             Response& res) {
      std::lock_guard lock(mutex);
      const std::string account = Account(req);
      if (account.empty()) return Error(res, 401, "token");
      const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
      if (!body.is_object() || !body["score"].is_number_integer()) return Error(res, 400, "bad_score");
      // Recorded ahead of the refusal below, so a test can also inspect the posts that were
      // refused.
      scorePosts.push_back(body);
      if (refuseScores) {
        res.status = 422;
        return res.set_content(nlohmann::json{{"error", "replay_refused"}, {"message", *refuseScores}}.dump(),
                               "application/json");
      }
      Score& s = boards[req.matches[1]][account];
      s.account = account;
      // Only a better score changes the entry. After 100, a post of 80 or another 100 leaves both
      // score and order alone, while 120 replaces both. The order check lets a first score of 0
      // take a place.
      if (body["score"].get<int64_t>() > s.score || s.order == 0) {
        s.score = std::max(s.score, body["score"].get<int64_t>());
        s.order = ++order_;
      }
      // The rank is worked out after the update, so it already includes this post.
      Json(res, {{"best", s.score}, {"rank", RankOf(req.matches[1], account)}});
    });
    http_.server.Get(
        R"(/v1/leaderboards/([A-Za-z0-9_.-]+)/(top|around))", [this](const Request& req, Response& res) {
          std::lock_guard lock(mutex);
          const std::string account = Account(req);
          if (account.empty()) return Error(res, 401, "token");
          const std::vector<Score> ranked = Ranked(req.matches[1]);
          // Ranks count from 1; 0 says the account is not on this board.
          const int64_t me = RankOf(req.matches[1], account);
          size_t from = 0, to = ranked.size();
          if (req.matches[2] == "top") {
            // Top keeps the start at 0 and cuts the list at the limit, 10 unless asked otherwise.
            to = std::min(ranked.size(),
                          size_t(req.has_param("limit") ? std::stoi(req.get_param_value("limit")) : 10));
          } else if (me) {
            const int64_t radius = req.has_param("radius") ? std::stoi(req.get_param_value("radius")) : 5;
            // Turns the rank into a half-open range of indexes. With rank 8 and radius 5 it runs
            // from 2 up to 13, which is ranks 3 to 13; with rank 2 the start would be -4 and is
            // held at 0.
            from = size_t(std::max<int64_t>(0, me - 1 - radius));
            to = std::min(ranked.size(), size_t(me + radius));
          } else {
            // An account without a score has no neighbours, so the list is empty.
            to = 0;
          }
          nlohmann::json entries = nlohmann::json::array();
          for (size_t i = from; i < to; ++i)
            entries.push_back({{"rank", i + 1},
                               {"name", names[ranked[i].account]},
                               {"score", ranked[i].score},
                               {"account", ranked[i].account},
                               {"verified", replays.count(ranked[i].account) > 0}});
          // The caller's own rank goes out as null, not 0, when it has none.
          Json(res, {{"entries", entries}, {"me", me ? nlohmann::json(me) : nlohmann::json(nullptr)}});
        });
    http_.server.Get(R"(/v1/leaderboards/([A-Za-z0-9_.-]+)/replays/([A-Za-z0-9_.-]+))",
                     [this](const Request& req, Response& res) {
                       std::lock_guard lock(mutex);
                       if (Account(req).empty()) return Error(res, 401, "token");
                       // Looked up by account alone: the board in the path plays no part.
                       auto it = replays.find(req.matches[2]);
                       if (it == replays.end()) return Error(res, 404, "no_replay");
                       Json(res, {{"account", it->first}, {"replay", it->second}});
                     });
    http_.Start();
  }

  std::string url() const { return http_.url(); }
  int count(const std::string& route) {
    std::lock_guard lock(mutex);
    return requests[route];
  }

 private:
  static std::string Route(const std::string& path) {
    for (const char* prefix : {"/v1/saves/", "/v1/achievements/", "/v1/leaderboards/"})
      if (path.rfind(prefix, 0) == 0) {
        const std::string rest = path.substr(std::string(prefix).size());
        const size_t slash = rest.find('/');
        return std::string(prefix) + "*" + (slash == std::string::npos ? "" : rest.substr(slash));
      }
    return path;
  }
  static std::string Lower(std::string s) {
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  static void Json(httplib::Response& res, const nlohmann::json& j) {
    res.set_content(j.dump(), "application/json");
  }
  static void Error(httplib::Response& res, int status, const std::string& code) {
    res.status = status;
    res.set_content(nlohmann::json{{"error", code}, {"message", code}}.dump(), "application/json");
  }
  // The account behind the request's bearer token, or an empty string when the header is absent,
  // has another scheme or holds an unknown token. Callers answer 401 on empty.
  std::string Account(const httplib::Request& req) {
    const std::string h = req.get_header_value("Authorization");
    // The prefix is 7 characters long, which is where the token begins.
    if (h.rfind("Bearer ", 0) != 0) return {};
    auto it = tokenAccount.find(h.substr(7));
    return it == tokenAccount.end() ? std::string() : it->second;
  }
  std::vector<Score> Ranked(const std::string& board) {
    std::vector<Score> out;
    for (const auto& [account, s] : boards[board]) out.push_back(s);
    std::sort(out.begin(), out.end(), [](const Score& a, const Score& b) {
      // Higher scores first; between equal ones, whoever got there earlier.
      return a.score != b.score ? a.score > b.score : a.order < b.order;
    });
    return out;
  }
  int64_t RankOf(const std::string& board, const std::string& account) {
    const std::vector<Score> ranked = Ranked(board);
    for (size_t i = 0; i < ranked.size(); ++i)
      if (ranked[i].account == account) return int64_t(i + 1);
    return 0;
  }

  // Declared after the mutex and the maps, so it is destroyed before them: its thread is stopped
  // and joined while they still exist.
  LocalHttpServer http_;
  int tokens_ = 0;
  int64_t order_ = 0;
};
