/*
 * Signs the device in to a game server and carries saved games, achievements, scores and names to
 * it over HTTP. Requests go through Send and Attempt, which sign in again on a 401 and repeat
 * after a backoff. Reports that should outlast a failure go through Queue into pending_, which is
 * stored on the device and which Flush sends one entry at a time, with FlushFailed pacing the
 * tries. copies_ holds the last known version of the saved games seen so far, so a game is opened
 * before it is read or written. Callbacks test alive_ before they use the object.
 */
#include "platform/shared/ServerGameServices.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <utility>

#include "engine/core/World.h"
#include "engine/io/Base64.h"
#include "engine/io/Json.h"
#include "engine/io/Utf8.h"
#include "platform/shared/ServicesOverlay.h"

namespace plat {

using SG = eng::SavedGameRequestStatus;
using Json = nlohmann::json;

namespace {

// The characters a link code may hold; 0, 1, I, L and O are not among them, so LinkWithCode
// refuses a code with one before any request.
constexpr const char* kLinkAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The reply's JSON object; an empty object when it is none.
Json Body(const eng::HttpResponse& r) {
  Json j = eng::ParseOutsideJson(r.body);
  return j.is_object() ? j : Json::object();
}

std::string Text(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only whole numbers count: 5 is read, while 5.0 and "5" give nullopt like a missing key. Callers
// can so tell an absent version from version 0.
std::optional<int64_t> Number(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int64_t>();
}

std::string ErrorCode(const eng::HttpResponse& r) {
  return Text(Body(r), "error");
}

bool Retryable(const eng::HttpResponse& r) {
  return r.networkError || r.status >= 500 || r.status == 429;
}

// No server, or one whose store is away: the player is told the game is offline.
bool Unreachable(const eng::HttpResponse& r) {
  return r.networkError || r.status == 503 || r.status == 502;
}

SG SaveStatus(const eng::HttpResponse& r) {
  if (r.networkError) return SG::TimeoutError;
  if (r.status == 401) return SG::AuthenticationError;
  if (r.status == 400 || r.status == 413) return SG::BadInputError;
  return SG::InternalError;
}

std::string Describe(const eng::HttpResponse& r) {
  if (r.networkError) return "no answer (" + eng::ToValidUtf8(r.error) + ")";
  const std::string code = ErrorCode(r);
  return "HTTP " + std::to_string(r.status) + (code.empty() ? "" : " " + eng::ToValidUtf8(code));
}

// The server's reason for refusing a score, as a board row shows it: printable, and short.
std::string ShownReason(const std::string& message) {
  std::string shown;
  for (char c : eng::ToValidUtf8(message))
    shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
  constexpr size_t kLongest = 60;
  if (shown.size() > kLongest) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If a two-byte character fills bytes
    // 59 and 60, the cut moves from 60 to 59 and drops it whole.
    size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xc0) == 0x80) --cut;  // whole characters
    shown = shown.substr(0, cut) + "...";
  }
  return shown;
}

// A kept copy's name: the saved game's name, shortened to leave room, then ".kept-<ms>".
std::string KeptName(const std::string& name, int64_t modifiedMs) {
  // A 13-digit time makes a tail of 19, which leaves 45 characters of the name, so the result
  // stays within the 64 that ValidId allows. A negative time is written as 0.
  const std::string tail = ".kept-" + std::to_string(std::max<int64_t>(modifiedMs, 0));
  return name.substr(0, 64 - tail.size()) + tail;
}

}  // namespace

// One request's state across its repeats. Attempt's callbacks share it by shared_ptr, which keeps
// it alive until done has run; signedInAgain limits the fresh sign-in after a 401 to one.
struct ServerGameServices::Call {
  std::string method, path, body;
  bool authed = false;
  bool signedInAgain = false;
  int attemptsLeft = 1;
  int failures = 0;
  Done done;
};

// ---- checks ----

bool ServerGameServices::ValidId(const std::string& id) {
  // Ids are put into request paths without escaping, so characters such as /, ?, # and % have to
  // be refused here.
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
  });
}

bool ServerGameServices::ValidDeviceId(const std::string& id) {
  if (id.size() < 16 || id.size() > 128) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

bool ServerGameServices::ValidDisplayName(const std::string& name) {
  if (name.empty() || name.size() > 20) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '_' || c == '-' || c == '.';
  });
}

bool ServerGameServices::AcceptableUrl(const std::string& url) {
  // Gives the host without its port, or an empty string, which both uses below refuse. An @ has to
  // be caught before the cut at the colon, or a user name in front of it would be compared as the
  // host.
  auto hostOf = [&](size_t from) {
    const size_t end = url.find_first_of("/?#", from);
    std::string host = url.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (host.find('@') != std::string::npos) return std::string();  // no credentials in the address
    // An IPv6 host has colons of its own, so it ends at the bracket. Without a closing bracket
    // find gives npos, npos + 1 is 0, and the empty host is refused.
    if (!host.empty() && host[0] == '[') return host.substr(0, host.find(']') + 1);
    return host.substr(0, host.find(':'));
  };
  if (url.rfind("https://", 0) == 0) return !hostOf(8).empty();
  if (url.rfind("http://", 0) == 0) {
    const std::string host = hostOf(7);
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
  }
  return false;
}

std::string ServerGameServices::NewDeviceId() {
  std::random_device random;
  std::string bytes(32, '\0');
  for (char& b : bytes) b = char(random() & 0xff);
  return eng::Base64UrlEncode(bytes);
}

// ---- life ----

ServerGameServices::ServerGameServices(Config config, eng::World& world, eng::HttpClient& http)
    : config_(std::move(config)),
      world_(world),
      http_(http),
      overlay_(std::make_unique<ServicesOverlay>(world)) {
  while (!config_.url.empty() && config_.url.back() == '/') config_.url.pop_back();
  LoadStoredState();
}

ServerGameServices::~ServerGameServices() {
  *alive_ = false;
  // Requests and timers hold weak pointers to this flag. Dropping it here makes them expire, so a
  // late callback returns before it uses this object.
  alive_.reset();
}

// Restores the device id and the waiting reports; the token is not stored, so a new launch has to
// sign in. Text that is not a JSON object counts as an empty state, and an unusable entry is
// dropped without losing the others.
void ServerGameServices::LoadStoredState() {
  const std::optional<std::string> text = config_.loadState ? config_.loadState() : std::nullopt;
  Json j = text ? eng::ParseOutsideJson(*text) : Json::object();
  if (!j.is_object()) {
    world_.log.Info("Game server: the stored state is not readable; starting afresh");
    j = Json::object();
  }
  deviceId_ = Text(j, "device");
  if (j.contains("pending") && j["pending"].is_array())
    for (const Json& e : j["pending"]) {
      if (!e.is_object()) continue;
      Pending p;
      p.kind = Text(e, "kind");
      p.id = Text(e, "id");
      p.score = Number(e, "score").value_or(0);
      p.modifiedMs = Number(e, "modified_ms").value_or(0);
      const std::optional<std::string> data = eng::Base64Decode(Text(e, "data"));
      p.data = data.value_or("");
      const bool known = p.kind == "unlock" || p.kind == "score" || p.kind == "save" || p.kind == "keep";
      // Serials are not stored but handed out again in list order. A restored entry has no answer
      // callback either, since its caller belonged to an earlier launch.
      p.serial = ++lastSerial_;
      if (known && ValidId(p.id)) pending_.push_back(std::move(p));
    }
  if (!ValidDeviceId(deviceId_)) {
    if (!deviceId_.empty())
      world_.log.Info("Game server: the stored device id is not usable; making a new one");
    deviceId_ = NewDeviceId();
    StoreState();
  }
}

// Writes the whole state each time, so it has to be called after a change to pending_. Without
// saveState the queue lives in memory only.
void ServerGameServices::StoreState() {
  if (!config_.saveState) return;
  Json j;
  j["device"] = deviceId_;
  j["pending"] = Json::array();
  for (const Pending& p : pending_) {
    Json e{{"kind", p.kind}, {"id", p.id}};
    if (p.kind == "score") e["score"] = p.score;
    if (p.kind == "score" && !p.data.empty()) e["data"] = eng::Base64Encode(p.data);
    if (p.kind == "save" || p.kind == "keep") {
      e["data"] = eng::Base64Encode(p.data);
      e["modified_ms"] = p.modifiedMs;
    }
    j["pending"].push_back(std::move(e));
  }
  if (!config_.saveState(j.dump()))
    world_.log.Info("Game server: the device state could not be stored; it is kept for this launch");
}

// With or without a delay, fn goes through the main thread's queue. The flag is tested twice:
// before the queue is touched, as world_ may be gone along with this object, and again when the
// posted job runs. Without config_.after the delay is skipped.
void ServerGameServices::After(double seconds, std::function<void()> fn) {
  std::weak_ptr<bool> alive = alive_;
  eng::MainThreadQueue* queue = &world_.mainThread;
  auto run = [alive, queue, fn = std::move(fn)]() mutable {
    if (alive.expired()) return;
    queue->Post([alive, fn = std::move(fn)] {
      if (!alive.expired()) fn();
    });
  };
  if (config_.after && seconds > 0)
    config_.after(seconds, std::move(run));
  else
    run();
}

// The wait doubles per failure: with a first wait of 2 s and a cap of 60 s, failures 1 to 6 give
// 2, 4, 8, 16, 32 and 60. The loop stops at the cap, so a high count cannot overflow.
double ServerGameServices::Backoff(int failures) const {
  double wait = config_.firstRetrySeconds;
  for (int i = 1; i < failures && wait < config_.maxRetrySeconds; ++i) wait *= 2.0;
  return std::min(wait, config_.maxRetrySeconds);
}

double ServerGameServices::RetryAfter(const eng::HttpResponse& r) const {
  if (r.networkError || (r.status != 429 && r.status != 503)) return 0;
  const std::string value = r.Header("Retry-After");
  // Seconds as digits only; a date or anything else is no request to wait (the backoff still holds).
  if (value.empty() || value.size() > 9 ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  // At most nine digits get here, so the value fits even a 32-bit long and stol cannot throw. A
  // header of 900 with a limit of 300 gives 300.
  return std::min(double(std::stol(value)), std::max(0.0, config_.maxRetryAfterSeconds));
}

// ---- requests ----

void ServerGameServices::Send(std::string method, std::string path, std::string body, bool authed,
                              int attempts, Done done) {
  auto call = std::make_shared<Call>();
  call->method = std::move(method);
  call->path = std::move(path);
  call->body = std::move(body);
  call->authed = authed;
  // The count includes the first try, so 1 means no repeat, and 0 or less is treated as 1.
  call->attemptsLeft = std::max(1, attempts);
  call->done = std::move(done);
  Attempt(call);
}

// Sends the call once and decides what the reply means: sign in and repeat, wait and repeat, or
// hand it to done. The request is built anew each time, so a repeat carries the token_ of that
// moment.
void ServerGameServices::Attempt(std::shared_ptr<Call> call) {
  eng::HttpRequest r;
  r.method = call->method;
  r.url = config_.url + call->path;
  r.body = call->body;
  r.timeoutSeconds = config_.requestTimeout;
  if (!r.body.empty()) r.headers.emplace_back("Content-Type", "application/json");
  if (call->authed) r.headers.emplace_back("Authorization", "Bearer " + token_);
  std::weak_ptr<bool> alive = alive_;
  http_.Send(std::move(r), [this, alive, call](eng::HttpResponse reply) {
    if (alive.expired()) return;
    offline_ = Unreachable(reply);
    if (call->authed && reply.status == 401 && !call->signedInAgain) {
      // The token ran out: a fresh sign-in, then the same request once more.
      call->signedInAgain = true;
      token_.clear();
      // This repeat does not use up an attempt. If the sign-in fails, done gets the original 401
      // and not the sign-in's reply, so the caller sees an authentication failure.
      SignIn("", config_.attempts, [this, call, reply](const eng::HttpResponse& session) {
        if (session.ok())
          Attempt(call);
        else
          call->done(reply);
      });
      return;
    }
    lastRetryAfter_ = RetryAfter(reply);
    // A wait longer than maxRetrySeconds is not spent here: the reply goes to done at once, and
    // lastRetryAfter_ stays set for FlushFailed to honour.
    if (Retryable(reply) && call->attemptsLeft > 1 && lastRetryAfter_ <= config_.maxRetrySeconds) {
      --call->attemptsLeft;
      ++call->failures;
      After(std::max(Backoff(call->failures), lastRetryAfter_), [this, call] { Attempt(call); });
      return;
    }
    call->done(reply);
  });
}

// Changes nothing unless the reply carries both a token and an account, so a bad answer leaves the
// present session as it was.
bool ServerGameServices::TakeSession(const eng::HttpResponse& r) {
  const Json j = Body(r);
  const std::string token = Text(j, "token"), account = Text(j, "account");
  if (!r.ok() || token.empty() || account.empty()) return false;
  if (!account_.empty() && account != account_) {
    // Another account: what was known of the last one is not this one's.
    copies_.clear();
    unlocked_.clear();
    lastScore_.reset();
    refused_.reset();
  }
  // pending_ is not cleared with the rest, so reports still waiting go out under the account
  // signed in now.
  token_ = token;
  account_ = account;
  name_ = Text(j, "name");
  return true;
}

void ServerGameServices::SignIn(const std::string& linkCode, int attempts,
                                std::function<void(const eng::HttpResponse&)> done) {
  Json body{{"device", deviceId_}};
  if (!linkCode.empty()) body["link_code"] = linkCode;
  Send("POST", "/v1/session", body.dump(), false, attempts, [this, done](const eng::HttpResponse& r) {
    if (r.ok() && !TakeSession(r)) {
      world_.log.Info("Game server: the sign-in answer is not readable");
      eng::HttpResponse bad = r;
      // Unreachable counts 502 as the server being away, so the caller treats an unreadable
      // session as an outage and not as the success its status claimed.
      bad.status = 502;
      return done(bad);
    }
    done(r);
  });
}

// Calls made while a sign-in is running join signInWaiters_ and share its result, so one request
// serves them all. The sign-in that Flush starts answers them too.
void ServerGameServices::Authenticate(std::function<void(bool)> answer) {
  if (IsAuthenticated()) {
    After(0, [answer] {
      if (answer) answer(true);
    });
    return;
  }
  signInWaiters_.push_back(std::move(answer));
  if (signingIn_) return;
  signingIn_ = true;
  SignIn("", config_.attempts, [this](const eng::HttpResponse& r) {
    signingIn_ = false;
    const bool ok = r.ok();
    world_.log.Info(ok ? "Game server: signed in" + std::string(name_.empty() ? "" : " as " + name_)
                       : "Game server: sign-in failed, " + Describe(r));
    // The list is emptied before the callbacks run, so one that calls Authenticate again joins a
    // new list and not the one being walked.
    std::vector<std::function<void(bool)>> waiters;
    waiters.swap(signInWaiters_);
    if (ok) {
      FetchAchievements();
      Flush();
    }
    // Reports may have been queued while this sign-in ran, with Flush leaving them to it; this
    // starts their retry timer. If flushing_ is set, a delivery or a timer is already under way.
    if (!ok && !pending_.empty() && !flushing_) FlushFailed();
    for (auto& w : waiters)
      if (w) w(ok);
  });
}

// Merges and does not replace: an id unlocked here stays even if the reply lacks it. `then` runs
// after a failure as well, so its caller is not left waiting.
void ServerGameServices::FetchAchievements(std::function<void()> then) {
  Send("GET", "/v1/achievements", "", true, config_.attempts, [this, then](const eng::HttpResponse& r) {
    const Json j = Body(r);
    if (r.ok() && j.contains("achievements") && j["achievements"].is_array()) {
      std::vector<std::pair<int64_t, std::string>> got;
      for (const Json& e : j["achievements"])
        if (e.is_object() && ValidId(Text(e, "id")))
          got.emplace_back(Number(e, "unlocked_ms").value_or(0), Text(e, "id"));
      std::stable_sort(got.begin(), got.end());
      for (const auto& [ms, id] : got)
        if (std::find(unlocked_.begin(), unlocked_.end(), id) == unlocked_.end()) unlocked_.push_back(id);
    }
    if (then) then();
  });
}

// ---- saved games ----

void ServerGameServices::OpenWithAutomaticConflictResolution(const std::string& filename, eng::DataSource,
                                                             eng::ConflictResolutionStrategy,
                                                             OpenAnswer answer) {
  // Every open reads the server's copy: its version is what the next write names.
  eng::SavedGameMetadata m;
  m.filename = filename;
  if (!IsAuthenticated()) return After(0, [answer, m] { answer(SG::AuthenticationError, m); });
  if (!ValidId(filename)) {
    world_.log.Info("Game server: not a saved-game name: " + eng::ToValidUtf8(filename));
    return After(0, [answer, m] { answer(SG::BadInputError, m); });
  }
  Send("GET", "/v1/saves/" + filename, "", true, config_.attempts,
       [this, answer, m](const eng::HttpResponse& r) mutable {
         // Only a 404 with this code means a new game. Any other 404 goes on to the error answer
         // below, so a wrong path is not taken for an empty save.
         if (r.status == 404 && ErrorCode(r) == "no_save") {
           copies_[m.filename] = Copy{};  // never written: an empty payload, version 0
           m.isOpen = true;
           return answer(SG::Success, m);
         }
         const Json j = Body(r);
         const std::optional<std::string> data = eng::Base64Decode(Text(j, "data"));
         const std::optional<int64_t> version = Number(j, "version");
         if (!r.ok() || !data || !version) {
           world_.log.Info("Game server: saved game " + m.filename + " not read, " + Describe(r));
           return answer(r.ok() ? SG::InternalError : SaveStatus(r), m);
         }
         copies_[m.filename] = Copy{*version, *data, Number(j, "modified_ms").value_or(0)};
         m.isOpen = true;
         m.lastModifiedMs = copies_[m.filename].modifiedMs;
         answer(SG::Success, m);
       });
}

// Answers from the copy that opening or writing left in copies_, without a request, so the game
// must be opened first.
void ServerGameServices::ReadBinaryData(const eng::SavedGameMetadata& game, ReadAnswer answer) {
  auto it = copies_.find(game.filename);
  if (!IsAuthenticated() || !game.isOpen || it == copies_.end())
    return After(0, [answer, signedIn = IsAuthenticated()] {
      answer(signedIn ? SG::BadInputError : SG::AuthenticationError, std::nullopt);
    });
  std::vector<uint8_t> bytes(it->second.data.begin(), it->second.data.end());
  After(0, [answer, bytes = std::move(bytes)] { answer(SG::Success, bytes); });
}

void ServerGameServices::CommitUpdate(const eng::SavedGameMetadata& game, const eng::SavedGameMetadataUpdate&,
                                      std::vector<uint8_t> data, OpenAnswer answer) {
  eng::SavedGameMetadata m = game;
  if (!IsAuthenticated() || !game.isOpen || !ValidId(game.filename) || data.size() > kMaxSavedGameBytes) {
    const SG s = !IsAuthenticated() ? SG::AuthenticationError : SG::BadInputError;
    if (data.size() > kMaxSavedGameBytes)
      world_.log.Info("Game server: a saved game holds at most " + std::to_string(kMaxSavedGameBytes) +
                      " bytes");
    return After(0, [answer, m, s] { answer(s, m); });
  }
  const std::string payload(data.begin(), data.end());
  const int64_t modified = NowMs();
  // Tells the server which copy this write replaces; if another device wrote in between, the 409
  // takes it to Settle. 0 stands for a game never written.
  const int64_t version = copies_.count(game.filename) ? copies_[game.filename].version : 0;
  // The 3 is the number of conflicts that may be settled, so at most four PUTs go out before it
  // gives up, not counting the repeats inside Send.
  PutSave(game.filename, payload, modified, version, 3,
          [this, answer, m, payload, modified](SG s, bool retryable) mutable {
            if (s != SG::Success && retryable) {
              // Kept and sent again when the server answers; the game hears that this write did not go out.
              Pending p;
              p.kind = "save";
              p.id = m.filename;
              p.data = payload;
              p.modifiedMs = modified;
              Queue(std::move(p));
            }
            // Taken from copies_ and not from `modified`, since a conflict may have been settled
            // in favour of the server's copy, which has a later time.
            if (s == SG::Success) m.lastModifiedMs = copies_[m.filename].modifiedMs;
            answer(s, m);
          });
}

void ServerGameServices::PutSave(const std::string& name, const std::string& data, int64_t modifiedMs,
                                 int64_t version, int tries, std::function<void(SG, bool)> done) {
  const Json body{{"version", version}, {"data", eng::Base64Encode(data)}, {"modified_ms", modifiedMs}};
  Send("PUT", "/v1/saves/" + name, body.dump(), true, config_.attempts,
       [this, name, data, modifiedMs, tries, done](const eng::HttpResponse& r) {
         if (r.ok()) {
           // An ok reply without a version counts as not done and retryable, because the next
           // write needs the new version number.
           if (const std::optional<int64_t> v = Number(Body(r), "version")) {
             if (name.find(".kept-") == std::string::npos) copies_[name] = Copy{*v, data, modifiedMs};
             return done(SG::Success, false);
           }
           world_.log.Info("Game server: the answer to saving " + name + " is not readable");
           return done(SG::InternalError, true);
         }
         if (r.status == 409) return Settle(name, data, modifiedMs, r, tries, done);
         world_.log.Info("Game server: saved game " + name + " not written, " + Describe(r));
         done(SaveStatus(r), Retryable(r) || r.status == 401);
       });
}

// Settles a 409 by modification time, and equal times go to ours. The copy that loses is queued
// under a kept name. `stored` in the reply has to carry the server's version and data, or nothing
// can be compared.
void ServerGameServices::Settle(const std::string& name, const std::string& ours, int64_t ourModifiedMs,
                                const eng::HttpResponse& r, int tries, std::function<void(SG, bool)> done) {
  const Json body = Body(r);
  const Json stored = body.contains("stored") && body["stored"].is_object() ? body["stored"] : Json::object();
  const int64_t version = Number(stored, "version").value_or(-1);
  const std::optional<std::string> theirs = eng::Base64Decode(Text(stored, "data"));
  const int64_t theirModifiedMs = Number(stored, "modified_ms").value_or(0);
  // A conflict on a kept name means the name exists on the server already, as when an earlier try
  // arrived but its reply was lost, so it counts as delivered.
  if (name.find(".kept-") != std::string::npos) return done(SG::Success, false);  // already kept
  if (version < 0 || !theirs || tries <= 0) {
    world_.log.Info("Game server: saved game " + name + " conflicts and could not be settled");
    return done(SG::InternalError, version < 0 || !theirs);
  }
  Pending keep;
  keep.kind = "keep";
  if (ourModifiedMs >= theirModifiedMs) {
    // Ours is the most recent: it replaces theirs, and theirs is kept beside it.
    world_.log.Info("Game server: saved game " + name +
                    " was written elsewhere; this newer one wins, the other is kept");
    // Queue comes before PutSave because it stores their copy on the device first, and the PUT
    // then overwrites it on the server. With ours at 2000 and theirs at 1500, the kept name ends
    // in .kept-1500.
    keep.id = KeptName(name, theirModifiedMs);
    keep.data = *theirs;
    keep.modifiedMs = theirModifiedMs;
    Queue(std::move(keep));
    PutSave(name, ours, ourModifiedMs, version, tries - 1, done);
    return;
  }
  world_.log.Info("Game server: saved game " + name +
                  " was written more recently elsewhere; that one stays, this one is kept");
  // The server's copy and version become the known ones, so the next write builds on them. The
  // game hears Success although its own data went to the kept name.
  copies_[name] = Copy{version, *theirs, theirModifiedMs};
  keep.id = KeptName(name, ourModifiedMs);
  keep.data = ours;
  keep.modifiedMs = ourModifiedMs;
  Queue(std::move(keep));
  done(SG::Success, false);
}

std::optional<std::string> ServerGameServices::PeekSavedGame(const std::string& filename) const {
  auto it = copies_.find(filename);
  if (it == copies_.end()) return std::nullopt;
  return eng::ToValidUtf8(it->second.data);
}

// ---- what waits for a server ----

void ServerGameServices::Queue(Pending p) {
  p.serial = ++lastSerial_;
  // One unlock per id, the best score per board and the newest write per saved game are enough; the one
  // on its way stays.
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    // Kept copies are not merged, as each one is a copy worth having. The entry being sent is left
    // alone, because finish looks it up by serial when the reply comes.
    if (it->kind != p.kind || it->id != p.id || it->kind == "keep" || it->serial == inFlight_) continue;
    // With 900 waiting and 700 arriving, the new entry goes out as 900. The replay moves along,
    // since a score and its replay must match.
    if (p.kind == "score" && it->score > p.score) {  // the higher score stays, with its own replay
      p.score = it->score;
      p.data = std::move(it->data);
    }
    if (it->answer && !p.answer) p.answer = std::move(it->answer);
    pending_.erase(it);
    break;
  }
  pending_.push_back(std::move(p));
  // Saved games are large: a few copies at most wait, so the stored state stays small enough to read back.
  auto copies = [this] {
    return std::count_if(pending_.begin(), pending_.end(),
                         [](const Pending& q) { return q.kind != "score" && !q.data.empty(); });
  };
  // Only kept copies are given up here, oldest first. A waiting save and the entry in flight stay,
  // so the count can remain above the limit.
  while (copies() > long(kMaxPendingCopies)) {
    auto drop = std::find_if(pending_.begin(), pending_.end(),
                             [this](const Pending& q) { return q.kind == "keep" && q.serial != inFlight_; });
    if (drop == pending_.end()) break;
    world_.log.Info("Game server: too many saved-game copies wait to be sent; dropped the oldest kept one, " +
                    drop->id);
    pending_.erase(drop);
  }
  // The choice is reversed here: kept copies stay and the oldest other report goes. The break is
  // needed when only kept copies and the entry in flight are left, or the loop would not end.
  while (pending_.size() > kMaxPending) {
    auto drop = std::find_if(pending_.begin(), pending_.end(),
                             [this](const Pending& q) { return q.kind != "keep" && q.serial != inFlight_; });
    if (drop == pending_.end()) break;
    world_.log.Info("Game server: too much waits to be sent; dropped a " + drop->kind + " for " + drop->id);
    pending_.erase(drop);
  }
  // Stored before sending, so the report survives if the program ends before the reply.
  StoreState();
  Flush();
}

// Sends the front entry, and Delivered calls it again until the list is empty. flushing_ is set
// during a delivery, during the sign-in below and during the wait between tries, so a call at such
// a time returns without starting a second delivery.
void ServerGameServices::Flush() {
  if (flushing_ || pending_.empty()) return;
  if (!IsAuthenticated()) {
    if (signingIn_) {
      flushDue_ = true;
      return;
    }
    flushing_ = true;
    signingIn_ = true;
    // One attempt only, because FlushFailed does the waiting; repeats inside Send would add a
    // second backoff to it.
    SignIn("", 1, [this](const eng::HttpResponse& r) {
      signingIn_ = false;
      flushing_ = false;
      std::vector<std::function<void(bool)>> waiters;
      waiters.swap(signInWaiters_);
      for (auto& w : waiters)
        if (w) w(r.ok());
      if (r.ok()) {
        FetchAchievements();
        Flush();
      } else {
        FlushFailed();
      }
    });
    return;
  }
  flushing_ = true;
  Pending& p = pending_.front();
  // Marks the entry so that Queue neither merges nor drops it while its request is out.
  inFlight_ = p.serial;
  // Removes the entry when it was delivered or finally refused, and otherwise leaves it in place
  // for the next try. It captures the serial and not p, since the list may change before the reply
  // comes.
  auto finish = [this, serial = p.serial](bool delivered, bool retryable) {
    flushing_ = false;
    inFlight_ = 0;
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [serial](const Pending& q) { return q.serial == serial; });
    if (it == pending_.end()) return Delivered();
    // Moved out first, because erase destroys the entry and Delivered may already start the next
    // one. An entry that stays is answered with false now and not again when a later try succeeds.
    std::function<void(bool)> answer = std::move(it->answer);
    it->answer = nullptr;
    if (delivered || !retryable) {
      if (!delivered)
        world_.log.Info("Game server: the server refused a " + it->kind + " for " + it->id + "; dropped");
      pending_.erase(it);
      StoreState();
      Delivered();
    } else {
      FlushFailed();
    }
    if (answer) answer(delivered);
  };
  if (p.kind == "unlock") {
    const std::string id = p.id;
    Send("POST", "/v1/achievements/" + id, "", true, 1, [this, id, finish](const eng::HttpResponse& r) {
      if (r.ok() && std::find(unlocked_.begin(), unlocked_.end(), id) == unlocked_.end())
        unlocked_.push_back(id);
      finish(r.ok(), Retryable(r) || r.status == 401);
    });
  } else if (p.kind == "score") {
    const int64_t score = p.score;
    Json body{{"score", score}};
    if (!p.data.empty()) body["replay"] = eng::Base64Encode(p.data);
    Send("POST", "/v1/leaderboards/" + p.id + "/scores", body.dump(), true, 1,
         [this, score, finish](const eng::HttpResponse& r) {
           if (r.ok()) {
             lastScore_ = score;
             refused_.reset();
           }
           // A 422 is a verdict on the run itself. It is not retryable, so finish drops the entry,
           // and the reason is kept for a row in ShowLeaderboardUI.
           if (r.status == 422) {
             world_.log.Info("Game services: the server refused the score " + std::to_string(score) + ", " +
                             Describe(r));
             refused_ = Refusal{score, ShownReason(Text(Body(r), "message"))};
           }
           finish(r.ok(), Retryable(r) || r.status == 401);
         });
  } else {
    // A save names the version known now, not the one from when it was queued, since the game may
    // have been opened in between. A kept copy goes to a new name, so it names 0.
    const int64_t version = p.kind == "save" && copies_.count(p.id) ? copies_[p.id].version : 0;
    PutSave(p.id, p.data, p.modifiedMs, version, 3,
            [finish](SG s, bool retryable) { finish(s == SG::Success, retryable); });
  }
}

// Also reached after a refusal, since the server did answer: the failure count starts over and the
// next entry follows at once.
void ServerGameServices::Delivered() {
  flushFailures_ = 0;
  if (flushDue_ || !pending_.empty()) {
    flushDue_ = false;
    Flush();
  }
}

void ServerGameServices::FlushFailed() {
  ++flushFailures_;
  // The exchange uses the server's wait once, so an old Retry-After cannot stretch a later
  // failure.
  const double wait = std::max(Backoff(flushFailures_), std::exchange(lastRetryAfter_, 0.0));
  world_.log.Info("Game server: " + std::to_string(pending_.size()) + " waiting to be sent; next try in " +
                  std::to_string(int(wait * 1000)) + " ms");
  flushing_ = true;  // nothing else starts a try meanwhile
  After(wait, [this] {
    flushing_ = false;
    Flush();
  });
}

// ---- achievements and leaderboards ----

void ServerGameServices::ReportProgress(const std::string& achievementId, double percent,
                                        std::function<void(bool)> answer) {
  // Partial progress is not sent and a known unlock is not repeated. Both are answered with true,
  // and a bad id with false.
  const bool known = std::find(unlocked_.begin(), unlocked_.end(), achievementId) != unlocked_.end();
  if (percent < 100.0 || known || !ValidId(achievementId)) {
    const bool ok = ValidId(achievementId);
    return After(0, [answer, ok] {
      if (answer) answer(ok);
    });
  }
  Pending p;
  p.kind = "unlock";
  p.id = achievementId;
  p.answer = std::move(answer);
  Queue(std::move(p));
}

std::string ServerGameServices::BoardOf(const std::string& id) const {
  for (const std::string& alias : config_.leaderboardAliases)
    if (alias == id) return config_.leaderboardId;
  return id;
}

void ServerGameServices::ReportScore(int64_t score, const std::string& leaderboardId,
                                     std::function<void(bool)> answer) {
  const std::string board = BoardOf(leaderboardId);
  if (!ValidId(board) || score < 0 || score > 10000000) {
    return After(0, [answer] {
      if (answer) answer(false);
    });
  }
  Pending p;
  p.kind = "score";
  p.id = board;
  p.score = score;
  // Fetched now because the entry may be sent much later, even in another launch, when this run's
  // replay may no longer be at hand.
  if (config_.replayOf) p.data = config_.replayOf(score);
  p.answer = std::move(answer);
  Queue(std::move(p));
}

void ServerGameServices::LoadScores(const std::string& leaderboardId,
                                    std::function<void(const std::vector<int64_t>&)> answer) {
  const std::string board = BoardOf(leaderboardId);
  // An empty list stands for each case without a score: signed out, bad id, failed request or no
  // place yet.
  if (!IsAuthenticated() || !ValidId(board)) return After(0, [answer] { answer({}); });
  Send("GET", "/v1/leaderboards/" + board + "/around?radius=0", "", true, config_.attempts,
       [answer](const eng::HttpResponse& r) {
         std::vector<int64_t> scores;
         const Json j = Body(r);
         // The entries may hold other players, so only the one whose rank equals `me` is taken.
         // `me` must be present, or an entry without a rank would match it, as two empty optionals
         // are equal.
         const std::optional<int64_t> me = Number(j, "me");
         if (r.ok() && me && j.contains("entries") && j["entries"].is_array())
           for (const Json& e : j["entries"])
             if (e.is_object() && Number(e, "rank") == me && Number(e, "score"))
               scores.push_back(*Number(e, "score"));
         answer(scores);
       });
}

void ServerGameServices::ShowScreen(const eng::GameServicesScreen& screen,
                                    std::function<void(size_t)> onRow) {
  overlay_->Show(screen.title, screen.summary, screen.rows, std::move(onRow));
}

// Fetches one run's replay and hands it to playGhost. It remembers the number of the screen it
// started on: if another screen was opened or the overlay closed meanwhile, the reply is dropped
// and no ghost starts.
void ServerGameServices::WatchPlace(const std::string& board, const std::string& account,
                                    const std::string& name) {
  const int shown = screenShown_;
  auto say = [this, shown](const std::string& summary) {
    if (shown == screenShown_ && overlay_->shown()) overlay_->SetSummary(summary);
  };
  say("Fetching the run of " + name + "...");
  Send("GET", "/v1/leaderboards/" + board + "/replays/" + account, "", true, config_.attempts,
       [this, shown, name, say](const eng::HttpResponse& r) {
         if (shown != screenShown_ || !overlay_->shown()) return;
         if (r.status == 404)
           return say("No replay of this run: only " + config_.verifiedMark() + " runs have one");
         const Json j = Body(r);
         const std::optional<std::string> bytes =
             r.ok() ? eng::Base64Decode(Text(j, "replay")) : std::nullopt;
         if (!bytes || bytes->empty()) {
           world_.log.Info("Game services: a replay not fetched, " + Describe(r));
           return say(Unreachable(r) ? "OFFLINE: the run cannot be fetched. Try again later."
                                     : "The run cannot be played now (" + Describe(r) + ")");
         }
         world_.log.Info("Game services: playing the run of " + name + " (" + std::to_string(bytes->size()) +
                         " bytes)");
         overlay_->Close();
         config_.playGhost(std::vector<uint8_t>(bytes->begin(), bytes->end()), name);
       });
}

eng::GameServicesScreen ServerGameServices::AchievementsNow() const {
  std::vector<std::string> sending;
  for (const Pending& p : pending_)
    if (p.kind == "unlock") sending.push_back(p.id);
  eng::GameServicesScreen s =
      AchievementScreen(config_.milestones, unlocked_, config_.followers ? config_.followers() : 0, sending);
  if (offline_ || !IsAuthenticated()) s.summary = "OFFLINE: as this device knows.   " + s.summary;
  return s;
}

void ServerGameServices::ShowAchievementsUI() {
  // The new number makes replies meant for an earlier screen stale. The known list is shown at
  // once and drawn again when the fetch has ended.
  const int shown = ++screenShown_;
  ShowScreen(AchievementsNow());
  world_.log.Info("Game services: achievements shown");
  if (!IsAuthenticated()) return;
  FetchAchievements([this, shown] {
    if (shown == screenShown_ && overlay_->shown()) ShowScreen(AchievementsNow());
  });
}

void ServerGameServices::ShowLeaderboardUI() {
  const int shown = ++screenShown_;
  ShowScreen({"LEADERBOARD", "Loading the leaderboard...", {}});
  const std::string board = config_.leaderboardId;
  auto offline = [this, shown](const eng::HttpResponse& r) {
    if (shown != screenShown_ || !overlay_->shown()) return;
    world_.log.Info("Game services: leaderboard not reached, " + Describe(r));
    ShowScreen({"LEADERBOARD",
                Unreachable(r) || r.status == 401
                    ? "OFFLINE: the leaderboard cannot be reached. Your runs are kept."
                    : "The leaderboard cannot be shown now (" + Describe(r) + ")",
                {}});
  };
  auto load = [this, shown, board, offline] {
    Send("GET", "/v1/leaderboards/" + board + "/top?limit=" + std::to_string(kTopCount), "", true,
         config_.attempts, [this, shown, board, offline](const eng::HttpResponse& top) {
           if (!top.ok()) return offline(top);
           Send("GET", "/v1/leaderboards/" + board + "/around?radius=" + std::to_string(kAroundRadius), "",
                true, config_.attempts, [this, shown, board, top, offline](const eng::HttpResponse& around) {
                  if (!around.ok()) return offline(around);
                  if (shown != screenShown_ || !overlay_->shown()) return;
                  struct Entry {
                    int64_t rank, score;
                    std::string name, account;
                    bool verified;
                  };
                  // Keyed by rank, so a place that both replies contain appears once, with the
                  // later `around` reply winning, and the rows come out in rank order.
                  std::map<int64_t, Entry> entries;
                  for (const eng::HttpResponse* r : {&top, &around}) {
                    const Json j = Body(*r);
                    if (!j.contains("entries") || !j["entries"].is_array()) continue;
                    for (const Json& e : j["entries"]) {
                      if (!e.is_object() || !Number(e, "rank") || !Number(e, "score")) continue;
                      const int64_t rank = *Number(e, "rank");
                      entries[rank] = Entry{rank, *Number(e, "score"), eng::ToValidUtf8(Text(e, "name")),
                                            Text(e, "account"), e.value("verified", false) == true};
                    }
                  }
                  const std::optional<int64_t> me = Number(Body(around), "me");
                  eng::GameServicesScreen s{"LEADERBOARD", "", {}};
                  // Each row's place, for a tap on it (the "..." rows have none).
                  auto places = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
                  int64_t previous = 0;
                  for (const auto& [rank, e] : entries) {
                    // With ranks 1 to 10 and 48 to 52, the dots go between 10 and 48. previous is
                    // 0 at first, so none come before the first row.
                    if (previous && rank > previous + 1) {
                      s.rows.push_back("...");
                      // Each row needs its entry in places, as a tap is looked up by row number.
                      // The empty account fails ValidId, so a tap on the dots does nothing.
                      places->emplace_back();
                    }
                    previous = rank;
                    const bool mine = (me && rank == *me) || (!e.account.empty() && e.account == account_);
                    const std::string shownName = e.name.empty() ? "(no name)" : e.name;
                    s.rows.push_back(
                        "#" + std::to_string(rank) + "   " + shownName + "   " + GroupedNumber(e.score) +
                        " m" + (e.verified ? "   " + config_.verifiedMark() : "") + (mine ? "   < YOU" : ""));
                    places->emplace_back(e.account, shownName);
                  }
                  if (refused_) {
                    s.rows.push_back("NOT COUNTED: your " + GroupedNumber(refused_->score) + " m run, " +
                                     (refused_->reason.empty() ? "refused by the server" : refused_->reason));
                    places->emplace_back();
                  }
                  if (entries.empty())
                    s.summary = "No distance posted yet: run!";
                  else if (me)
                    s.summary = "You are #" + std::to_string(*me) +
                                (name_.empty() ? "   (set a name in Settings)" : "");
                  else
                    s.summary = "Post a distance to join";
                  std::function<void(size_t)> onRow;
                  if (config_.playGhost)
                    onRow = [this, board, places](size_t row) {
                      if (row < places->size() && ValidId((*places)[row].first))
                        WatchPlace(board, (*places)[row].first, (*places)[row].second);
                    };
                  ShowScreen(s, std::move(onRow));
                  world_.log.Info("Game services: leaderboard shown (" + std::to_string(entries.size()) +
                                  " places)");
                });
         });
  };
  if (IsAuthenticated()) return load();
  Authenticate([load, offline](bool ok) {
    if (ok) return load();
    // A network error made up here leads to the offline text, since Unreachable accepts it.
    offline(eng::HttpResponse::NetworkError("not signed in"));
  });
}

eng::GameServicesState ServerGameServices::State() const {
  eng::GameServicesState s;
  s.signedIn = IsAuthenticated();
  s.unlockedAchievements = unlocked_;
  s.lastReportedScore = lastScore_;
  s.overlayShown = overlay_->shown();
  s.screen = overlay_->screen();
  s.pendingReports = pending_.size();
  return s;
}

// ---- the account ----

eng::OnlineAccount::Status ServerGameServices::AccountStatus() const {
  Status s;
  s.signedIn = IsAuthenticated();
  s.offline = offline_;
  s.account = account_;
  s.name = name_;
  // A code past its time is left out, so the two fields stay at their defaults.
  if (linkCodeExpiresMs_ > NowMs()) {
    s.linkCode = linkCode_;
    s.linkCodeExpiresMs = linkCodeExpiresMs_;
  }
  return s;
}

void ServerGameServices::SetDisplayName(const std::string& name, Answer answer) {
  if (!ValidDisplayName(name))
    return After(0, [answer] { answer(false, "A name is 1 to 20 letters, digits, spaces and _-."); });
  auto put = [this, name, answer] {
    Send("PUT", "/v1/me/name", Json{{"name", name}}.dump(), true, config_.attempts,
         [this, answer](const eng::HttpResponse& r) {
           if (r.ok() && !Text(Body(r), "name").empty()) {
             name_ = Text(Body(r), "name");
             world_.log.Info("Game server: the name is now " + name_);
             return answer(true, "Your name is now " + name_);
           }
           const std::string code = ErrorCode(r);
           if (r.status == 409) return answer(false, "That name is taken: try another");
           if (r.status == 400) return answer(false, "A name is 1 to 20 letters, digits, spaces and _-.");
           answer(false, Unreachable(r) ? "OFFLINE: the name could not be sent"
                                        : "The name was not taken (" + Describe(r) + ")");
         });
  };
  if (IsAuthenticated()) return put();
  Authenticate([put, answer](bool ok) {
    if (ok) return put();
    answer(false, "OFFLINE: the name could not be sent");
  });
}

void ServerGameServices::RequestLinkCode(Answer answer) {
  auto ask = [this, answer] {
    Send("POST", "/v1/me/link-code", "", true, config_.attempts, [this, answer](const eng::HttpResponse& r) {
      const Json j = Body(r);
      const std::string code = Text(j, "code");
      if (!r.ok() || code.size() != 8) {
        return answer(
            false, Unreachable(r) ? "OFFLINE: no code can be made now" : "No code now (" + Describe(r) + ")");
      }
      linkCode_ = code;
      // expires_in is in seconds: 600, also used when it is missing, puts the end 600000 ms from
      // now by this device's clock.
      linkCodeExpiresMs_ = NowMs() + Number(j, "expires_in").value_or(600) * 1000;
      world_.log.Info("Game server: a link code was made");  // the code itself is a secret: never logged
      answer(true, code);
    });
  };
  if (IsAuthenticated()) return ask();
  Authenticate([ask, answer](bool ok) {
    if (ok) return ask();
    answer(false, "OFFLINE: no code can be made now");
  });
}

void ServerGameServices::LinkWithCode(const std::string& typed, Answer answer) {
  // Case, spaces and hyphens do not matter: abcd-2345 becomes ABCD2345. Other characters stay in
  // and have to pass the check below.
  std::string code;
  for (char c : typed)
    if (c != ' ' && c != '-') code += char(std::toupper(static_cast<unsigned char>(c)));
  const bool valid = code.size() == 8 && std::all_of(code.begin(), code.end(), [](char c) {
                       return std::string_view(kLinkAlphabet).find(c) != std::string_view::npos;
                     });
  if (!valid)
    return After(0,
                 [answer] { answer(false, "A code is 8 letters and digits, as the other device shows it"); });
  // The sign-in itself moves the device: TakeSession sees another account and clears what was
  // known of the old one. A failed sign-in leaves the present session in place.
  SignIn(code, config_.attempts, [this, answer](const eng::HttpResponse& r) {
    if (r.ok()) {
      // The old code belonged to the account left behind, so AccountStatus must not show it any
      // more.
      linkCode_.clear();
      linkCodeExpiresMs_ = 0;
      world_.log.Info("Game server: this device moved to another account");
      FetchAchievements();
      Flush();
      return answer(true, name_.empty() ? "Linked: this device plays on the other's account"
                                        : "Linked: this device plays as " + name_);
    }
    if (r.status == 404)
      return answer(false, "That code is not valid any more: ask the other device for a new one");
    answer(false,
           Unreachable(r) ? "OFFLINE: the code could not be checked" : "Not linked (" + Describe(r) + ")");
  });
}

}  // namespace plat
