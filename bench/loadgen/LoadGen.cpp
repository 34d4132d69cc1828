// norrik-loadgen: simulated players against a running norrik-server, each on one keep-alive connection.
//
//   norrik-loadgen --target 127.0.0.1:8080 [--target HOST:PORT ...] --players 1000 --seconds 20 [--rate 5000] [--mix play|board]
//   norrik-loadgen --seed-scores 1000000 --store FILE_OR_URL [--board ID]
//
// "play": each player signs in, then plays runs: a saved-game write, a score post and a top-10 read per run.
// "board": each player signs in and posts one score, then reads the top 10 and the places around itself.
// --rate spreads the players' requests evenly over time at that many a second in all (0: each player sends
// its next request as soon as the last is answered). Latency runs from sending a request to its whole
// answer. --seed-scores fills a board straight in the store, for measuring a large board.
#include <utility>  // before Asio: its awaitable.hpp uses std::exchange

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/store/Secrets.h"
#include "server/store/Store.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  std::vector<std::pair<std::string, std::string>> targets;  // host and port; players take them in turn
  int players = 1000, seconds = 20, threads = 4;
  double rate = 0;
  std::string mix = "play", board = "CgkIzO2kuZ4bEAIQHA";
  int64_t seedScores = 0;
  std::string store;
};

struct Stats {
  std::mutex mutex;
  std::map<std::string, std::vector<double>> latencyMs;
  std::map<std::string, int64_t> errors;
  void Add(const std::string& what, double ms, bool ok) {
    std::lock_guard<std::mutex> lock(mutex);
    if (ok)
      latencyMs[what].push_back(ms);
    else
      ++errors[what];
  }
};

template <class T>
std::string Body(const char* key, const T& value) {
  nlohmann::json j;
  j[key] = value;
  return j.dump();
}
std::string SaveBody(int64_t version, const std::string& data, int run) {
  nlohmann::json j;
  j["version"] = version;
  j["data"] = data;
  j["modified_ms"] = run;
  return j.dump();
}

struct Player {
  const Options& opt;
  Stats& stats;
  Clock::time_point measureFrom, end;
  int index;
  std::mt19937 rng;
  std::string token;
  int64_t version = 0;
  double interval;  // seconds between this player's requests at the target rate
  Clock::time_point next;

  asio::awaitable<bool> Send(beast::tcp_stream& s, beast::flat_buffer& buf, http::verb verb,
                             const std::string& target, const std::string& body, const std::string& what,
                             nlohmann::json* out) {
    if (interval > 0) {
      next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
      if (next > Clock::now()) {
        asio::steady_timer t(co_await asio::this_coro::executor, next);
        co_await t.async_wait(asio::use_awaitable);
      }
    }
    http::request<http::string_body> req{verb, target, 11};
    req.set(http::field::host, opt.targets[size_t(index) % opt.targets.size()].first);
    if (!token.empty()) req.set(http::field::authorization, "Bearer " + token);
    if (!body.empty()) {
      req.set(http::field::content_type, "application/json");
      req.body() = body;
    }
    req.keep_alive(true);
    req.prepare_payload();
    const auto start = Clock::now();
    beast::error_code ec;
    s.expires_after(std::chrono::seconds(30));
    co_await http::async_write(s, req, asio::redirect_error(asio::use_awaitable, ec));
    http::response<http::string_body> res;
    if (!ec) co_await http::async_read(s, buf, res, asio::redirect_error(asio::use_awaitable, ec));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const bool ok = !ec && res.result_int() == 200;
    // Sign-ins all fall in the warm-up; they are counted anyway, for their latency.
    if (start >= measureFrom || (verb == http::verb::post && target == "/v1/session"))
      stats.Add(what, ms, ok);
    if (ok && out) *out = nlohmann::json::parse(res.body(), nullptr, false);
    co_return !ec;
  }

  asio::awaitable<void> Run() {
    auto ex = co_await asio::this_coro::executor;
    tcp::resolver resolver(ex);
    beast::tcp_stream s(ex);
    beast::error_code ec;
    const auto& [host, port] = opt.targets[size_t(index) % opt.targets.size()];
    auto found = co_await resolver.async_resolve(host, port, asio::redirect_error(asio::use_awaitable, ec));
    if (!ec) co_await s.async_connect(found, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      stats.Add("connect", 0, false);
      co_return;
    }
    beast::flat_buffer buf;
    nlohmann::json j;
    const std::string device =
        "loadgen-" + std::to_string(getpid()) + "-" + std::to_string(index) + "-player";
    // Bodies are built before each co_await: GCC 12 cannot keep a braced list's string literals across one.
    const std::string signIn = Body("device", device);
    if (!co_await Send(s, buf, http::verb::post, "/v1/session", signIn, "POST /v1/session", &j) ||
        !j.is_object() || !j.contains("token"))
      co_return;
    token = j["token"];
    const std::string scores = "/v1/leaderboards/" + opt.board + "/scores";
    const std::string top = "/v1/leaderboards/" + opt.board + "/top?limit=10";
    const std::string around = "/v1/leaderboards/" + opt.board + "/around?radius=5";
    std::uniform_int_distribution<int> score(0, 2'000'000);
    const std::string data(1368, 'A');  // about a kilobyte of saved game, in base64
    if (opt.mix == "board") {
      const std::string post = Body("score", score(rng));
      if (!co_await Send(s, buf, http::verb::post, scores, post, "POST /v1/leaderboards/{id}/scores",
                         nullptr))
        co_return;
      while (Clock::now() < end) {
        if (!co_await Send(s, buf, http::verb::get, top, "", "GET /v1/leaderboards/{id}/top", nullptr))
          co_return;
        if (!co_await Send(s, buf, http::verb::get, around, "", "GET /v1/leaderboards/{id}/around", nullptr))
          co_return;
      }
      co_return;
    }
    for (int run = 1; Clock::now() < end; ++run) {
      const std::string put = SaveBody(version, data, run);
      nlohmann::json saved;
      if (!co_await Send(s, buf, http::verb::put, "/v1/saves/progress", put, "PUT /v1/saves/{name}", &saved))
        co_return;
      if (saved.is_object() && saved.contains("version")) version = saved["version"];
      const std::string post = Body("score", score(rng));
      if (!co_await Send(s, buf, http::verb::post, scores, post, "POST /v1/leaderboards/{id}/scores",
                         nullptr))
        co_return;
      if (!co_await Send(s, buf, http::verb::get, top, "", "GET /v1/leaderboards/{id}/top", nullptr))
        co_return;
    }
  }
};

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, size_t(p * double(v.size())));
  std::nth_element(v.begin(), v.begin() + long(k), v.end());
  return v[k];
}

// Fills a board with n best scores of n new accounts in one transaction, and their count rows.
int Seed(const Options& opt) {
  using namespace srv;
  Store store(Store::OpenDatabase(opt.store, 2));
  static const Statement account{
      "INSERT INTO accounts (public_id, name, created_ms) VALUES ($1, '', 0) RETURNING id"};
  static const Statement score{
      "INSERT INTO scores (board, account_id, score, reached_ms, verified) VALUES ($1, $2, $3, $4, 0)"};
  static const Statement count{
      "INSERT INTO rank_counts (board, level, bucket, shard, n) VALUES ($1, $2, $3, $4, $5) "
      "ON CONFLICT (board, level, bucket, shard) DO UPDATE SET n = rank_counts.n + excluded.n"};
  std::mt19937 rng(42);
  // Most players score little, a few a lot: a long tail toward the top, many ties at the bottom.
  std::exponential_distribution<double> spread(1.0 / 40000);
  std::map<std::tuple<int, int64_t, int64_t>, int64_t> counts;
  const auto start = Clock::now();
  store.database().Write([&](Connection& c) {
    for (int64_t i = 0; i < opt.seedScores; ++i) {
      const int64_t id = AsInt(c.One(account, {RandomHex(8)}).value()[0]);
      const int64_t s = std::min<int64_t>(10'000'000, int64_t(spread(rng)));
      c.Run(score, {opt.board, id, s, 1'700'000'000'000 + i});
      for (int level = 0; level < Store::kLevels; ++level)
        ++counts[{level, s >> (Store::kLevelBits * level), id % Store::kShards}];
    }
    for (const auto& [k, n] : counts)
      c.Run(count, {opt.board, int64_t(std::get<0>(k)), std::get<1>(k), std::get<2>(k), n});
  });
  std::printf("seeded %lld scores on %s in %.1f s\n", (long long)opt.seedScores, opt.board.c_str(),
              std::chrono::duration<double>(Clock::now() - start).count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--target") {
      const std::string t = next();
      opt.targets.emplace_back(t.substr(0, t.rfind(':')), t.substr(t.rfind(':') + 1));
    } else if (a == "--players")
      opt.players = std::stoi(next());
    else if (a == "--seconds")
      opt.seconds = std::stoi(next());
    else if (a == "--threads")
      opt.threads = std::stoi(next());
    else if (a == "--rate")
      opt.rate = std::stod(next());
    else if (a == "--mix")
      opt.mix = next();
    else if (a == "--board")
      opt.board = next();
    else if (a == "--seed-scores")
      opt.seedScores = std::stoll(next());
    else if (a == "--store")
      opt.store = next();
    else {
      std::cerr << "usage: norrik-loadgen [--target HOST:PORT] [--players N] [--seconds S] [--rate R] "
                   "[--threads N]\n"
                   "                      [--mix play|board] [--board ID]\n"
                   "       norrik-loadgen --seed-scores N --store FILE_OR_URL [--board ID]\n";
      return a == "--help" ? 0 : 2;
    }
  }
  if (opt.seedScores > 0) return Seed(opt);
  if (opt.targets.empty()) opt.targets.emplace_back("127.0.0.1", "8080");

  Stats stats;
  asio::io_context ioc(opt.threads);
  const auto begin = Clock::now();
  // The first two seconds are the players signing in and the server warming up; they are not counted.
  const auto measureFrom = begin + std::chrono::seconds(2);
  const auto end = begin + std::chrono::seconds(opt.seconds + 2);
  std::vector<std::unique_ptr<Player>> players;
  std::mt19937 seeder(1);
  for (int i = 0; i < opt.players; ++i) {
    const double interval = opt.rate > 0 ? double(opt.players) / opt.rate : 0;
    auto p = std::make_unique<Player>(
        Player{opt, stats, measureFrom, end, i, std::mt19937(seeder()), "", 0, interval, begin});
    // Spread the players' first requests over one interval so they do not arrive in step.
    p->next = begin + std::chrono::duration_cast<Clock::duration>(
                          std::chrono::duration<double>(interval * double(i) / double(opt.players)));
    asio::co_spawn(ioc, p->Run(), asio::detached);
    players.push_back(std::move(p));
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < opt.threads; ++i) threads.emplace_back([&] { ioc.run(); });
  for (std::thread& t : threads) t.join();

  const double secs = opt.seconds;
  int64_t total = 0;
  for (auto& [what, v] : stats.latencyMs) total += int64_t(v.size());
  std::printf("%d players, %s mix, %d s measured, %.0f requests/s in all\n", opt.players, opt.mix.c_str(),
              opt.seconds, double(total) / secs);
  std::printf("%-36s %9s %9s %9s %9s %7s\n", "endpoint", "requests", "per s", "p50 ms", "p99 ms", "errors");
  std::set<std::string> names;
  for (auto& [what, v] : stats.latencyMs) names.insert(what);
  for (auto& [what, n] : stats.errors) names.insert(what);
  for (const std::string& what : names) {
    std::vector<double>& v = stats.latencyMs[what];
    std::printf("%-36s %9zu %9.0f %9.2f %9.2f %7lld\n", what.c_str(), v.size(), double(v.size()) / secs,
                Percentile(v, 0.50), Percentile(v, 0.99), (long long)stats.errors[what]);
  }
  return 0;
}
