/*
 * Turns one HTTP request into one Response, with no knowledge of sockets. Handle goes through Run,
 * which builds the Call, lets Dispatch find the route, apply the rate limits and authenticate, and
 * then has a handler read its input and ask the store. Handlers refuse by throwing ApiError from
 * wherever they are; Run turns that into a JSON answer and adds the CORS headers last. A score
 * post may take two passes: PostScore leaves a `later` function in the Response, and once the
 * verdict is in, ScoreVerified finishes the request inside a second Run.
 */
#include "server/api/Api.h"

#include <openssl/crypto.h>

#include <chrono>

#include "server/api/Validation.h"

namespace srv {

using Json = nlohmann::ordered_json;

namespace {
// A refusal on its way to the client: the status, the error code and a message of our own words.
struct ApiError {
  int status;
  std::string code, message;
  // Members copied to the top level of the answer beside "error" and "message"; PutSave sends the
  // stored copy of a conflicting save this way.
  Json extra = Json::object();
};

// Compact, on one line. Bytes that are not valid UTF-8 become the replacement character; by
// default the library would throw its own exception here, which Run does not catch.
std::string Dump(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Values stay as sent, with no percent-decoding. emplace keeps the first of repeated keys, so
// "limit=5&limit=9" gives 5; a key without '=' gets an empty value, and "a=b=c" gives a the value
// "b=c".
std::map<std::string, std::string> ParseQuery(std::string_view q) {
  std::map<std::string, std::string> out;
  while (!q.empty()) {
    const size_t amp = q.find('&');
    const std::string_view part = q.substr(0, amp);
    const size_t eq = part.find('=');
    out.emplace(std::string(part.substr(0, eq)),
                eq == std::string_view::npos ? "" : std::string(part.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    q.remove_prefix(amp + 1);
  }
  return out;
}

// Splits a path into its segments; a template segment "{x}" matches any one segment.
bool Match(std::string_view pattern, std::string_view path, std::map<std::string, std::string>& params) {
  // Each round takes one '/' and one segment off both sides, and both must run out together:
  // "/v1/me/" does not match "/v1/me", since a lone '/' is left over. A "{x}" accepts an empty
  // segment too, so handlers check the value through Param. A failed match can leave params partly
  // filled.
  while (!pattern.empty() || !path.empty()) {
    if (pattern.empty() || path.empty() || pattern[0] != '/' || path[0] != '/') return false;
    pattern.remove_prefix(1);
    path.remove_prefix(1);
    const std::string_view p = pattern.substr(0, pattern.find('/'));
    const std::string_view s = path.substr(0, path.find('/'));
    if (p.size() > 2 && p.front() == '{' && p.back() == '}')
      params[std::string(p.substr(1, p.size() - 2))] = std::string(s);
    else if (p != s)
      return false;
    pattern.remove_prefix(p.size());
    path.remove_prefix(s.size());
  }
  return true;
}

// Empty when the header is missing, has another scheme or holds nothing after the prefix, so
// callers have one case to test.
std::string BearerToken(const std::string& header) {
  static const std::string prefix = "Bearer ";
  if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) return {};
  return header.substr(prefix.size());
}

// A missing member and an explicit null look the same to the caller: both give the shared null
// value. Otherwise the reference points into body and lives no longer than it does.
const Json& Field(const Json& body, const char* name) {
  static const Json none;
  if (!body.is_object()) return none;
  auto it = body.find(name);
  return it == body.end() ? none : *it;
}

// The value must be written as an integer: 5.0 parses as a floating-point number and is refused
// with the caller's code. Both bounds are inclusive.
int64_t IntField(const Json& body, const char* name, int64_t lo, int64_t hi, const char* code) {
  const Json& v = Field(body, name);
  if (!v.is_number_integer())
    throw ApiError{400, code, std::string("\"") + name + "\" must be a whole number"};
  // An unsigned value above INT64_MAX would turn negative when read as int64_t, so it is held at
  // INT64_MAX. A score of 9223372036854775808 thus fails the upper bound with the proper message.
  const int64_t n =
      v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX : v.get<int64_t>();
  if (n < lo || n > hi)
    throw ApiError{
        400, code,
        std::string("\"") + name + "\" must be from " + std::to_string(lo) + " to " + std::to_string(hi)};
  return n;
}

std::string StringField(const Json& body, const char* name, const char* code) {
  const Json& v = Field(body, name);
  if (!v.is_string()) throw ApiError{400, code, std::string("\"") + name + "\" must be a string"};
  return v.get<std::string>();
}

Json EntriesJson(const BoardPage& page) {
  Json entries = Json::array();
  for (const BoardEntry& e : page.entries)
    entries.push_back(Json{{"rank", e.rank},
                           {"name", e.name},
                           {"score", e.score},
                           {"account", e.account},
                           {"verified", e.verified}});
  return Json{{"entries", std::move(entries)}, {"me", page.me ? Json(*page.me) : Json(nullptr)}};
}

// Wall-clock milliseconds since the Unix epoch; the clock used until SetClock replaces it.
int64_t SystemNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}
}  // namespace

// The state of one request, living on Run's stack: references to it or into it must not outlast
// Run. `now` is read once, so all steps of a request work with the same time.
struct Api::Call {
  const Request& req;
  Response& res;
  std::string path;
  std::map<std::string, std::string> query, params;
  std::optional<Account> account;
  Json body;
  int64_t now = 0;

  // Needs `account` to be set. Dispatch does that for routes marked needsAccount, and the second
  // pass of a score post does it by hand; on other routes this must not be called.
  const Account& Me() const { return *account; }
  void Answer(const Json& j, int status = 200) {
    res.status = status;
    res.body = Dump(j);
  }
  // The JSON body: refused when too deep or not an object.
  const Json& Body() {
    // Null means not parsed yet, so repeated calls parse once. The second pass of a score post
    // fills `body` beforehand and gets it back here without parsing.
    if (!body.is_null()) return body;
    // Depth is measured on the raw text, before the parser builds a tree from it.
    if (JsonDepth(req.body) > kJsonDepthLimit)
      throw ApiError{400, "bad_json",
                     "the body nests deeper than " + std::to_string(kJsonDepthLimit) + " levels"};
    // With exceptions off, a syntax error yields a discarded value, which gets the same refusal as
    // an array or a bare number.
    body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
      throw ApiError{400, "bad_json", "the body must be a JSON object"};
    return body;
  }
  const std::string& Param(const char* name, const char* code) {
    // `name` must be one of the braces in the route's template, as at() throws for an unknown key.
    // The returned reference points into params and holds until they are cleared.
    const std::string& v = params.at(name);
    if (!IsId(v)) throw ApiError{400, code, "ids are 1 to 64 characters of A-Z, a-z, 0-9, _ . -"};
    return v;
  }
};

// The limiters read config_, not the parameter, which has been moved from by then. This relies on
// config_ being declared before them in the class, since members are initialized in declaration
// order.
Api::Api(Store& store, ApiConfig config)
    : store_(store),
      config_(std::move(config)),
      byAddress_(config_.addressRate),
      byAccount_(config_.accountRate),
      nowMs_(SystemNowMs) {
  // Method, template, handler and whether a signed-in account is needed. Session needs none
  // because it hands out the token; Analytics needs none because it checks a token of its own. A
  // handler that calls Me() must have true here.
  routes_ = {
      {"GET", "/UnixTime/tounix", &Api::Time, false},
      {"POST", "/v1/session", &Api::Session, false},
      {"GET", "/v1/me", &Api::Me, true},
      {"PUT", "/v1/me/name", &Api::SetName, true},
      {"POST", "/v1/me/link-code", &Api::LinkCode, true},
      {"GET", "/v1/saves/{name}", &Api::GetSave, true},
      {"PUT", "/v1/saves/{name}", &Api::PutSave, true},
      {"GET", "/v1/achievements", &Api::Achievements, true},
      {"POST", "/v1/achievements/{id}", &Api::Unlock, true},
      {"POST", "/v1/leaderboards/{id}/scores", &Api::PostScore, true},
      {"GET", "/v1/leaderboards/{id}/top", &Api::Top, true},
      {"GET", "/v1/leaderboards/{id}/around", &Api::Around, true},
      {"GET", "/v1/leaderboards/{id}/replays/{account}", &Api::Replay, true},
      {"POST", "/v1/analytics", &Api::Analytics, false},
      {"GET", "/healthz", &Api::Health, false},
      {"GET", "/metrics", &Api::MetricsText, false},
  };
}

// Depends on the request line alone, so the limit is known before a body is read. 352 KiB is
// 360,448 characters, which leaves 10,920 beside the largest payload's base64. PutSave still
// checks the decoded size, as a body within this limit can carry slightly more than 256 KiB.
size_t Api::BodyLimit(std::string_view method, std::string_view target) {
  // base64 of 256 KiB is 349,528 characters; the rest of the object is small.
  if (method == "PUT" && target.rfind("/v1/saves/", 0) == 0) return 352 * 1024;
  // A score's replay likewise (base64 of kReplayLimit).
  if (method == "POST" && target.rfind("/v1/leaderboards/", 0) == 0) return 352 * 1024;
  return kBodyLimit;
}

Response Api::Handle(const Request& req) {
  return Run(req, [this](Call& call) { Dispatch(call); });
}

Response Api::Run(const Request& req, const std::function<void(Call&)>& fn) {
  Response res;
  Call call{req, res, {}, {}, {}, std::nullopt, Json(), nowMs_()};
  const size_t q = req.target.find('?');
  call.path = req.target.substr(0, q);
  if (q != std::string::npos) call.query = ParseQuery(std::string_view(req.target).substr(q + 1));
  // Headers added before a throw stay in the answer, which is how Retry-After reaches the client
  // with a 429. Clearing `later` makes the refusal go out at once. Exceptions of other types pass
  // through to the caller.
  try {
    fn(call);
  } catch (const ApiError& e) {
    Json j{{"error", e.code}, {"message", e.message}};
    for (const auto& [k, v] : e.extra.items()) j[k] = v;
    call.Answer(j, e.status);
    res.error = e.code;
    res.later = nullptr;
  } catch (const StoreUnavailable&) {
    call.Answer(Json{{"error", "store_unavailable"}, {"message", "the store cannot answer now; try again"}},
                503);
    res.error = "store_unavailable";
    res.later = nullptr;
  }
  // Browsers read the answer only for the origins configured.
  if (!req.origin.empty())
    for (const std::string& o : config_.allowOrigins)
      if (o == req.origin || o == "*") {
        // Added after the handler, so that refusals are readable to a browser too and the
        // preflight's assignment to headers cannot wipe them. The origin itself is echoed even
        // when "*" is configured, hence Vary for caches. The break prevents doubled headers when
        // two entries match.
        res.headers.push_back({"Access-Control-Allow-Origin", req.origin});
        res.headers.push_back({"Vary", "Origin"});
        res.headers.push_back({"Access-Control-Expose-Headers", "Retry-After"});
        break;
      }
  return res;
}

void Api::Dispatch(Call& call) {
  const Request& req = call.req;
  const Route* found = nullptr;
  bool pathKnown = false;
  // A path match with the wrong method keeps searching, since GET and PUT of a save are separate
  // entries. The params are cleared each round because a failed Match may have left some. The
  // route is recorded even without a method match, so a 405 is logged under its template.
  for (const Route& r : routes_) {
    call.params.clear();
    if (!Match(r.pattern, call.path, call.params)) continue;
    pathKnown = true;
    call.res.route = r.pattern;
    if (r.method == req.method) {
      found = &r;
      break;
    }
  }
  if (!pathKnown) throw ApiError{404, "not_found", "no such resource"};
  // Browsers send a preflight without the Authorization header, so it has to be answered ahead of
  // the account check. It has no body, hence the cleared content type.
  if (req.method == "OPTIONS") {
    bool allowed = false;
    for (const std::string& o : config_.allowOrigins) allowed = allowed || o == req.origin || o == "*";
    if (!allowed) throw ApiError{403, "origin_not_allowed", "this origin may not call the server"};
    call.res.status = 204;
    call.res.contentType.clear();
    call.res.headers = {{"Access-Control-Allow-Methods", "GET, POST, PUT"},
                        {"Access-Control-Allow-Headers", "Authorization, Content-Type"},
                        {"Access-Control-Max-Age", "600"}};
    return;
  }
  if (!found)
    throw ApiError{
        405, "method_not_allowed",
        "this resource does not take " + std::string(req.method == "GET" || req.method == "PUT" ||
                                                             req.method == "POST" || req.method == "DELETE"
                                                         ? req.method
                                                         : "that method")};
  // Health checks and metrics scrapes skip the address limit, so frequent polling does not turn
  // into 429s.
  const bool operational = found->handler == &Api::Health || found->handler == &Api::MetricsText;
  if (!operational)
    if (int wait = byAddress_.Take("address " + req.remote)) {
      call.res.headers.push_back({"Retry-After", std::to_string(wait)});
      throw ApiError{429, "rate_limited", "too many requests from this address"};
    }
  // The account limit comes after authentication because its key is the account's id. Tokens over
  // 128 characters are refused without asking the store.
  if (found->needsAccount) {
    const std::string token = BearerToken(req.authorization);
    if (token.empty() || token.size() > 128)
      throw ApiError{401, "unauthorized", "sign in first: Authorization: Bearer <token>"};
    call.account = store_.Authenticate(token, call.now);
    if (!call.account) throw ApiError{401, "unauthorized", "the token is unknown or expired; sign in again"};
    if (int wait = byAccount_.Take("account " + std::to_string(call.account->id))) {
      call.res.headers.push_back({"Retry-After", std::to_string(wait)});
      throw ApiError{429, "rate_limited", "too many requests from this account"};
    }
  }
  (this->*(found->handler))(call);
}

// Answers whole seconds as a bare number: a clock at 1700000123456 ms gives 1700000123.
void Api::Time(Call& call) {
  auto it = call.query.find("date");
  if (it == call.query.end() || it->second != "now")
    throw ApiError{400, "bad_date", "only date=now is served"};
  call.res.body = std::to_string(call.now / 1000);
}

void Api::Session(Call& call) {
  const Json& body = call.Body();
  const std::string device = StringField(body, "device", "bad_device");
  if (!IsDevice(device))
    throw ApiError{400, "bad_device", "a device id is 16 to 128 characters of A-Z, a-z, 0-9, _ -"};
  std::optional<std::string> code;
  // The link code is optional: absent or null means a sign-in by device alone. Lower case is
  // accepted by raising it first; the cast is needed because toupper is undefined for negative
  // char values. A malformed code gets the same 404 as an unknown one, so clients handle one case.
  if (const Json& c = Field(body, "link_code"); !c.is_null()) {
    if (!c.is_string()) throw ApiError{400, "bad_link_code", "\"link_code\" must be a string"};
    std::string upper = c.get<std::string>();
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (!IsLinkCode(upper))
      throw ApiError{404, "link_code", "no such link code, or it was used or has expired"};
    code = upper;
  }
  auto signedIn = store_.SignIn(device, code, call.now);
  if (!signedIn) throw ApiError{404, "link_code", "no such link code, or it was used or has expired"};
  call.Answer(Json{{"account", signedIn->account.publicId},
                   {"token", signedIn->token},
                   {"name", signedIn->account.name},
                   {"expires_in", Store::kSessionLifeMs / 1000}});
}

// Reads the account again by id; if it is no longer found, the client gets the same 401 as for an
// expired token and signs in again.
void Api::Me(Call& call) {
  const std::optional<Account> me = store_.AccountById(call.Me().id);
  if (!me) throw ApiError{401, "unauthorized", "the token is unknown or expired; sign in again"};
  call.Answer(Json{{"account", me->publicId}, {"name", me->name}});
}

void Api::SetName(Call& call) {
  const std::string name = StringField(call.Body(), "name", "bad_name");
  if (!IsName(name))
    throw ApiError{400, "bad_name",
                   "a name is 1 to 20 letters, digits, spaces and _ - . (no spaces at its ends)"};
  if (!store_.SetName(call.Me().id, name)) throw ApiError{409, "name_taken", "another player has this name"};
  call.Answer(Json{{"name", name}});
}

void Api::LinkCode(Call& call) {
  call.Answer(Json{{"code", store_.NewLinkCode(call.Me().id, call.now)},
                   {"expires_in", Store::kLinkCodeLifeMs / 1000}});
}

void Api::GetSave(Call& call) {
  const std::string& name = call.Param("name", "bad_name");
  auto save = store_.GetSave(call.Me().id, name);
  if (!save) throw ApiError{404, "no_save", "no saved game of that name"};
  call.Answer(Json{
      {"name", name}, {"version", save->version}, {"data", save->data}, {"modified_ms", save->modifiedMs}});
}

void Api::PutSave(Call& call) {
  const std::string& name = call.Param("name", "bad_name");
  const Json& body = call.Body();
  // The upper bound leaves room to add one to an accepted version without overflow.
  const int64_t version = IntField(body, "version", 0, INT64_MAX - 1, "bad_version");
  const int64_t modified = IntField(body, "modified_ms", 0, INT64_MAX, "bad_modified_ms");
  const std::string data = StringField(body, "data", "bad_data");
  // Decoding serves to validate and measure; the store is given the base64 text as posted.
  auto decoded = DecodeBase64(data);
  if (!decoded) throw ApiError{400, "bad_data", "\"data\" must be standard base64"};
  if (decoded->size() > kSavePayloadLimit)
    throw ApiError{413, "too_large",
                   "a saved game is at most " + std::to_string(kSavePayloadLimit / 1024) + " KiB"};
  // When nothing is written, the result must carry the stored copy, which is dereferenced here and
  // returned with the 409, so the client can settle the conflict without another request.
  auto r = store_.PutSave(call.Me().id, name, version, data, modified);
  if (!r.written)
    throw ApiError{409, "conflict", "another device wrote this saved game first",
                   Json{{"stored", Json{{"version", r.stored->version},
                                        {"data", r.stored->data},
                                        {"modified_ms", r.stored->modifiedMs}}}}};
  call.Answer(Json{{"version", r.version}});
}

// The time answered is the one the store returns, which need not be this request's.
void Api::Unlock(Call& call) {
  const std::string& id = call.Param("id", "bad_id");
  call.Answer(Json{{"id", id}, {"unlocked_ms", store_.Unlock(call.Me().id, id, call.now)}});
}

void Api::Achievements(Call& call) {
  Json list = Json::array();
  for (const auto& [id, at] : store_.Achievements(call.Me().id))
    list.push_back(Json{{"id", id}, {"unlocked_ms", at}});
  call.Answer(Json{{"achievements", std::move(list)}});
}

void Api::PostScore(Call& call) {
  const std::string& board = call.Param("id", "bad_id");
  const Json& body = call.Body();
  // The result is dropped on purpose: a bad score is refused here, before a verifier is put to
  // work, and ScoreVerified reads the value again. Without a verifier the default ScoreCheck
  // applies, and the score is kept as unverified.
  IntField(body, "score", 0, 10'000'000, "bad_score");
  if (!verifier_) return ScoreVerified(call, ScoreCheck{});
  // The verdict may come from another thread: what the rest of the request needs is kept until then.
  struct Held {
    Request req;
    Account account;
    Json body;
    int64_t now;
  };
  // `call` is gone once Run returns, so the request, account, body and time are copied. The shared
  // pointer keeps them alive through each callback, whichever thread it runs on.
  auto held = std::make_shared<Held>(Held{call.req, call.Me(), body, call.now});
  call.res.later = [this, held, board](Resume resume) {
    const int64_t score = held->body["score"].get<int64_t>();
    // The claim refers to `held` and to this lambda's copy of board, so it is valid during this
    // call only. The verdict callback captures `held` itself and does not use the claim.
    verifier_(ScoreClaim{held->account, board, score, held->body}, [this, held, resume](ScoreCheck check) {
      resume([this, held, check = std::move(check)] {
        // A fresh Call goes through Run again for its refusals and CORS headers, but not through
        // Dispatch: that would authenticate and charge the rate limits twice. What Dispatch would
        // have set is therefore filled in here, and `now` goes back to the arrival time, so the
        // wait does not shift the score's time.
        return Run(held->req, [&](Call& c) {
          Match("/v1/leaderboards/{id}/scores", c.path, c.params);
          c.res.route = "/v1/leaderboards/{id}/scores";
          c.account = held->account;
          c.body = held->body;
          c.now = held->now;
          ScoreVerified(c, check);
        });
      });
    });
  };
}

void Api::ScoreVerified(Call& call, const ScoreCheck& check) {
  const std::string& board = call.Param("id", "bad_id");
  const int64_t score = IntField(call.Body(), "score", 0, 10'000'000, "bad_score");
  // Set before the refusal below, so the log has the reason in either case.
  call.res.detail = check.reason;
  if (check.verdict == ScoreVerdict::Refused) {
    if (check.retryAfter > 0) call.res.headers.push_back({"Retry-After", std::to_string(check.retryAfter)});
    throw ApiError{check.status, check.code,
                   check.reason.empty() ? "the score's replay was refused" : "refused: " + check.reason};
  }
  const bool verified = check.verdict == ScoreVerdict::Verified;
  // The replay is passed on just for a verified score that has one; otherwise the store gets a
  // null pointer.
  auto r = store_.PostScore(call.Me().id, board, score, verified, call.now,
                            verified && !check.replay.empty() ? &check.replay : nullptr);
  Json answer{{"best", r.best}, {"rank", r.rank}, {"verified", verified}};
  // Tells the client why a kept score is unverified: a reason of "no_replay" gives "verified":
  // false and "unverified": "no_replay".
  if (!verified && !check.reason.empty()) answer["unverified"] = check.reason;
  call.Answer(answer);
}

// The account in the path is the player whose replay is wanted, who need not be the caller.
void Api::Replay(Call& call) {
  const std::string& board = call.Param("id", "bad_id");
  const std::string& account = call.Param("account", "bad_account");
  auto kept = store_.BestReplay(board, account);
  if (!kept) throw ApiError{404, "no_replay", "no verified replay of that player on this board"};
  call.Answer(Json{{"board", board},
                   {"account", account},
                   {"score", kept->score},
                   {"reached_ms", kept->reachedMs},
                   {"replay", kept->data}});
}

// Without a limit the page has up to 10 entries; 0 or 101 is refused rather than clamped. The
// bound of 100 also means the cast to int loses nothing.
void Api::Top(Call& call) {
  const std::string& board = call.Param("id", "bad_id");
  int64_t limit = 10;
  if (auto it = call.query.find("limit"); it != call.query.end()) {
    auto v = ParseBounded(it->second, 1, 100);
    if (!v) throw ApiError{400, "bad_limit", "limit is from 1 to 100"};
    limit = *v;
  }
  call.Answer(EntriesJson(store_.Top(board, int(limit), call.Me().id)));
}

void Api::Around(Call& call) {
  const std::string& board = call.Param("id", "bad_id");
  int64_t radius = 5;
  if (auto it = call.query.find("radius"); it != call.query.end()) {
    auto v = ParseBounded(it->second, 0, 50);
    if (!v) throw ApiError{400, "bad_radius", "radius is from 0 to 50"};
    radius = *v;
  }
  call.Answer(EntriesJson(store_.Around(board, int(radius), call.Me().id)));
}

void Api::Analytics(Call& call) {
  const std::string token = BearerToken(call.req.authorization);
  const std::string& want = config_.analyticsToken;
  // An unset token refuses all uploads. The sizes must be compared first, because CRYPTO_memcmp
  // reads want.size() bytes from both sides; its running time does not depend on where they
  // differ.
  if (want.empty() || token.size() != want.size() ||
      CRYPTO_memcmp(token.data(), want.data(), want.size()) != 0)
    throw ApiError{401, "unauthorized", "the analytics token is missing or wrong"};
  const Json& batch = Field(call.Body(), "batch");
  if (!batch.is_array() || batch.empty() || batch.size() > 1000)
    throw ApiError{400, "bad_batch", "\"batch\" must be an array of 1 to 1000 events"};
  std::vector<AnalyticsEvent> events;
  // One malformed event refuses the whole batch, and nothing has been stored by then, as the store
  // is called after the loop. An unusable insert_id is merely left out, and its event is still
  // accepted.
  for (const Json& e : batch) {
    if (!e.is_object() || !Field(e, "event").is_string())
      throw ApiError{400, "bad_batch", "each event is an object with a string \"event\""};
    AnalyticsEvent ev;
    if (const Json& id = Field(e, "insert_id"); id.is_string() && IsId(id.get<std::string>()))
      ev.insertId = id.get<std::string>();
    ev.json = Dump(e);
    events.push_back(std::move(ev));
  }
  call.Answer(Json{{"accepted", store_.AddAnalytics(events, call.now)}});
}

// Throws what a failing store would, so Run gives the same 503 as for other requests.
void Api::Health(Call& call) {
  if (!store_.Healthy()) throw StoreUnavailable("health check");
  call.Answer(Json{{"status", "ok"}});
}

void Api::MetricsText(Call& call) {
  call.res.contentType = "text/plain; version=0.0.4";
  call.res.body = metrics_.Prometheus();
}

}  // namespace srv
