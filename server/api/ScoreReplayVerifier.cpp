/*
 * Turns a posted score into one verdict handed to `done`: verified, unverified or refused. Check
 * makes the cheap tests first, on the calling thread (the field, its base64, the header, the
 * claimed score), and the first that fails answers and returns. A claim that passes them goes to
 * the pool, whose callback compares the run with the claim and answers from there.
 */
#include "server/api/ScoreReplayVerifier.h"

#include <string>
#include <vector>

#include "server/api/Validation.h"

namespace srv {

namespace {
ScoreCheck Refusal(std::string reason, int status = 422, std::string code = "replay_refused") {
  ScoreCheck c;
  c.verdict = ScoreVerdict::Refused;
  c.reason = std::move(reason);
  c.status = status;
  c.code = std::move(code);
  return c;
}

ScoreCheck Unverified(std::string why) {
  ScoreCheck c;
  c.verdict = ScoreVerdict::Unverified;
  c.reason = std::move(why);
  return c;
}
}  // namespace

replay::Limits ScoreReplayVerifier::DefaultLimits() {
  replay::Limits l;
  l.maxBytes = Api::kReplayLimit;
  return l;
}

ScoreReplayVerifier::ScoreReplayVerifier(Config config)
    : config_(config), pool_(config.threads, config.maxQueued, config.limits) {}

void ScoreReplayVerifier::Check(const ScoreClaim& claim, std::function<void(ScoreCheck)> done) {
  const auto field = claim.body.find("replay");
  if (field == claim.body.end() || field->is_null())
    return done(config_.requireReplay ? Refusal("the score came without its replay", 422, "replay_required")
                                      : Unverified("no_replay"));
  if (!field->is_string()) return done(Refusal("\"replay\" must be base64 text", 400, "bad_replay"));
  const std::string& text = field->get_ref<const std::string&>();
  // Bounds the size before decoding spends memory on it. Base64 writes 3 bytes as 4 characters:
  // with a limit of 10 bytes, (10 + 2) / 3 * 4 = 16 characters pass. Those can hold 12 bytes, so
  // this is a coarse bound, and Decode gets the exact limits too.
  if (text.size() > (config_.limits.maxBytes + 2) / 3 * 4)
    return done(Refusal("the replay is over " + std::to_string(config_.limits.maxBytes) + " bytes"));
  std::optional<std::string> decoded = DecodeBase64(text);
  if (!decoded) return done(Refusal("\"replay\" must be standard base64", 400, "bad_replay"));
  std::vector<uint8_t> bytes(decoded->begin(), decoded->end());

  // Everything but the run itself is checked here, before anything is queued.
  std::string error;
  const std::optional<replay::Replay> header = replay::Decode(bytes, error, config_.limits);
  if (!header) {
    // A replay that does not decode but names another rules version leaves the score unverified;
    // only the rest is refused.
    if (const auto version = replay::RulesVersionOf(bytes); version && *version != replay::kRulesVersion)
      return done(Unverified("other_rules"));
    return done(Refusal(error));
  }
  const int64_t claimed = replay::LeaderboardScore(header->digest);
  if (claimed != claim.score)
    return done(Refusal("the score " + std::to_string(claim.score) + " is not the replay's distance " +
                        std::to_string(claimed)));

  const int64_t score = claim.score;
  // `text` points into the claim, which need not outlive this call, so the callback owns its
  // copies.
  std::string kept = text;
  auto finish = [done, score, kept = std::move(kept)](replay::Verdict v) {
    if (v.status == replay::Verdict::Status::OtherVersion) return done(Unverified("other_rules"));
    if (v.status == replay::Verdict::Status::Refused) return done(Refusal(v.reason));
    if (v.status == replay::Verdict::Status::Mismatch)
      return done(Refusal("the run does not reach the replay's digest: " + v.reason));
    if (replay::LeaderboardScore(v.reached) != score)
      return done(Refusal("the run reaches " + std::to_string(replay::LeaderboardScore(v.reached))));
    ScoreCheck c;
    c.verdict = ScoreVerdict::Verified;
    c.replay = kept;
    done(std::move(c));
  };
  // A run the pool does not take is answered here, so the request still gets its reply.
  if (!pool_.Submit(std::move(bytes), finish)) {
    ScoreCheck busy = Refusal("every verifier is busy", 429, "verifier_busy");
    busy.retryAfter = 1;
    done(std::move(busy));
  }
}

}  // namespace srv
