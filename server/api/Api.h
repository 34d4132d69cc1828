#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/api/Metrics.h"
#include "server/api/RateLimiter.h"
#include "server/store/Store.h"

namespace srv {

struct Request {
  std::string method;
  std::string target;         // path and query, as sent
  std::string remote;         // the peer's address
  std::string authorization;  // the Authorization header
  std::string origin;         // the Origin header
  std::string body;
};

struct Response {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string route = "unmatched";  // the route template, for the log and the metrics
  std::string error;                // the error code, for the log
};

// What a score post's extra evidence (a replay) says about the score. Refused answers 422; a verified score
// is marked so on the board.
enum class ScoreVerdict { Verified, Refused, Unverified };
struct ScoreClaim {
  const Account& account;
  const std::string& board;
  int64_t score;
  const nlohmann::json& body;  // the whole request body, for fields beside "score"
};
using ScoreVerifier = std::function<ScoreVerdict(const ScoreClaim&)>;

struct ApiConfig {
  std::string analyticsToken;             // empty: no uploader is accepted
  std::vector<std::string> allowOrigins;  // browser origins answered with CORS headers
  double addressRate = 50;                // requests a second per peer address (0: no limit)
  double accountRate = 20;                // requests a second per account (0: no limit)
};

// The HTTP contract, independent of the transport: one request in, one answer out.
class Api {
 public:
  static constexpr size_t kBodyLimit = 64 * 1024;
  static constexpr size_t kSavePayloadLimit = 256 * 1024;  // decoded
  static constexpr int kJsonDepthLimit = 16;

  Api(Store& store, ApiConfig config);
  // The largest body the route of this request line takes (saved-game writes carry up to 256 KiB in base64).
  static size_t BodyLimit(std::string_view method, std::string_view target);

  Response Handle(const Request& req);
  void SetScoreVerifier(ScoreVerifier v) { verifier_ = std::move(v); }
  void SetClock(std::function<int64_t()> nowMs) { nowMs_ = std::move(nowMs); }
  Metrics& metrics() { return metrics_; }

  struct Call;  // one request on its way through a handler

 private:
  using Handler = void (Api::*)(Call&);
  struct Route {
    std::string method, pattern;
    Handler handler;
    bool needsAccount;
  };
  void Dispatch(Call& call);

  void Time(Call&);
  void Session(Call&);
  void Me(Call&);
  void SetName(Call&);
  void LinkCode(Call&);
  void GetSave(Call&);
  void PutSave(Call&);
  void Unlock(Call&);
  void Achievements(Call&);
  void PostScore(Call&);
  void Top(Call&);
  void Around(Call&);
  void Analytics(Call&);
  void Health(Call&);
  void MetricsText(Call&);

  Store& store_;
  ApiConfig config_;
  std::vector<Route> routes_;
  RateLimiter byAddress_, byAccount_;
  Metrics metrics_;
  ScoreVerifier verifier_;
  std::function<int64_t()> nowMs_;
};

}  // namespace srv
