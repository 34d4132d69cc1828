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

struct Response;
// Hands over the rest of a request that waited for work elsewhere (a replay played on a verifier's thread):
// called once, from any thread, with what is left to run on a serving thread to make the answer.
using Resume = std::function<void(std::function<Response()> rest)>;

struct Response {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string route = "unmatched";  // the route template, for the log and the metrics
  std::string error;                // the error code, for the log
  std::string detail;               // why a replay was refused, for the log (escaped there)
  // Set when the answer is not ready: the transport calls it once with a Resume and sends what the rest makes.
  std::function<void(Resume)> later;
};

// What a score post's extra evidence (a replay) says about the score. Refused answers with `status` and
// `code` (422 "replay_refused" unless the verifier says otherwise) and keeps nothing; a verified score is
// marked so on the board and its replay (`replay`, base64) kept when it is the player's best verified one.
enum class ScoreVerdict { Verified, Refused, Unverified };
struct ScoreCheck {
  ScoreVerdict verdict = ScoreVerdict::Unverified;
  std::string reason;  // for the log; for an unverified score, the word the answer gives ("no_replay", ...)
  std::string replay;  // verified: the replay as posted (base64)
  int status = 422;
  std::string code = "replay_refused";
  int retryAfter = 0;  // seconds, for a 429
};
struct ScoreClaim {
  const Account& account;
  const std::string& board;
  int64_t score;
  const nlohmann::ordered_json& body;  // the whole request body, for fields beside "score"
};
// Called with a claim (valid during the call only); calls `done` once, at once or later from any thread.
using ScoreVerifier = std::function<void(const ScoreClaim&, std::function<void(ScoreCheck)> done)>;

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
  static constexpr size_t kReplayLimit = 256 * 1024;       // a score's replay, decoded
  static constexpr int kJsonDepthLimit = 16;

  Api(Store& store, ApiConfig config);
  // The largest body the route of this request line takes (saved-game writes carry up to 256 KiB in base64).
  static size_t BodyLimit(std::string_view method, std::string_view target);

  // The answer, or for a score post whose replay is played elsewhere, one with `later` set.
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
  // Runs `fn` for the request, turning its refusals into answers and adding the CORS headers.
  Response Run(const Request& req, const std::function<void(Call&)>& fn);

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
  void ScoreVerified(Call&, const ScoreCheck& check);
  void Replay(Call&);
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
