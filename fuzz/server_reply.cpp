// The game server's replies: whatever status and body come back to each request of a session (sign-in,
// a saved game written and read, an unlock, a score, the leaderboard screen, a link code, a name), the
// game services never crash, never hang and end with nothing left in flight. The first byte picks the
// status of every reply; the rest is every reply's body.
#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/World.h"
#include "platform/shared/ServerGameServices.h"

namespace {

// Answers each request, when told, with the one reply of this input.
class ReplyingClient : public eng::HttpClient {
 public:
  eng::MainThreadQueue* queue = nullptr;
  std::deque<Callback> waiting;
  void Send(eng::HttpRequest, Callback onDone) override { waiting.push_back(std::move(onDone)); }
  int inFlight() const override { return int(waiting.size()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const long kStatuses[] = {200, 200, 200, 400, 401, 404, 409, 413, 429, 500, 503};
  eng::HttpResponse reply;
  if (size == 0 || data[0] == 0xff) {
    reply = eng::HttpResponse::NetworkError("no answer");
  } else {
    reply.status = kStatuses[data[0] % std::size(kStatuses)];
  }
  if (size > 0) reply.body.assign(reinterpret_cast<const char*>(data) + 1, size - 1);

  eng::World world;
  ReplyingClient http;
  plat::ServerGameServices::Config c;
  c.url = "http://127.0.0.1:9";
  c.leaderboardId = "board";
  c.milestones = {{"m1", "", "100 followers", 100}};
  c.loadState = [] { return std::optional<std::string>(); };
  c.saveState = [](const std::string&) { return true; };
  {
    plat::ServerGameServices services(c, world, http);
    services.Authenticate([](bool) {});
    eng::SavedGameMetadata game;
    game.filename = "items2";
    game.isOpen = true;
    services.OpenWithAutomaticConflictResolution(
        "items2", eng::DataSource::ReadNetworkOnly, eng::ConflictResolutionStrategy::UseMostRecentlySaved,
        [&](eng::SavedGameRequestStatus, const eng::SavedGameMetadata& m) {
          services.ReadBinaryData(m, [](auto, const auto&) {});
        });
    services.CommitUpdate(game, {}, {'x'}, [](auto, const auto&) {});
    services.ReportProgress("m1", 100.0, [](bool) {});
    services.ReportScore(12, "board", [](bool) {});
    services.LoadScores("board", [](const std::vector<int64_t>&) {});
    services.ShowLeaderboardUI();
    services.ShowAchievementsUI();
    services.RequestLinkCode([](bool, const std::string&) {});
    services.LinkWithCode("K7M3QX2P", [](bool, const std::string&) {});
    services.SetDisplayName("Ana", [](bool, const std::string&) {});
    // Failed deliveries are tried again for ever: a bounded number of answers is the whole session.
    for (int i = 0; i < 400 && (!http.waiting.empty() || world.mainThread.pending() > 0); ++i) {
      if (!http.waiting.empty()) {
        eng::HttpClient::Callback done = std::move(http.waiting.front());
        http.waiting.pop_front();
        done(reply);
      }
      world.mainThread.Drain();
    }
    (void)services.State();
    (void)services.AccountStatus();
  }
  world.Clear();
  return 0;
}
