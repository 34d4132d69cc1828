// norrik-server as separate processes: two on one store, a kill under load, HTTPS, and PostgreSQL restarting.
#include <curl/curl.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "tests/server/ServerFixture.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/BuildPaths.h"

namespace srvtest {
namespace {

// Each call makes its own httplib client, so only the port and token carry over from one call to
// the next. Giving a token to a Client with another port takes the session to another server.
struct Client {
  uint16_t port;
  std::string token;
  // GET and PUT are matched by name and every other method goes out as POST. Parsing is told not
  // to throw, so a reply that is not JSON still comes back with its status and raw body for the
  // test to report.
  Reply Call(const std::string& method, const std::string& path, const Json& body = nullptr) {
    httplib::Client c("127.0.0.1", port);
    // These bound the wait on a server that has been killed or has lost its database, so a writer
    // thread can still be joined.
    c.set_read_timeout(10, 0);
    c.set_connection_timeout(2, 0);
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    const std::string text = body.is_null() ? "" : body.dump();
    httplib::Result r = method == "GET"   ? c.Get(path.c_str(), h)
                        : method == "PUT" ? c.Put(path.c_str(), h, text, "application/json")
                                          : c.Post(path.c_str(), h, text, "application/json");
    Reply out;
    if (!r) return out;  // status 0: no answer
    out.status = r->status;
    out.body = r->body;
    out.json = Json::parse(r->body, nullptr, false);
    return out;
  }
  // The new token replaces the one held, and Call sends it from then on.
  bool SignIn(const std::string& device) {
    Reply r = Call("POST", "/v1/session", {{"device", device}});
    token = r.status == 200 ? r.json.value("token", "") : "";
    return !token.empty();
  }
};

// Port 0 lets the system pick a free port, so two servers can run side by side; a test must read
// the real one from port(). Everything else is the same at each start, so a second or restarted
// process opens the same store.
std::vector<std::string> ServerArgs(const TestStore& store) {
  return {"--listen",       "127.0.0.1:0", "--store",        store.where(), "--log",     "off",
          "--address-rate", "0",           "--account-rate", "0",           "--threads", "4"};
}

// The fixture owns only the store. Tests start their own servers, because how many there are and
// when they end is what is being tested, and the store has to outlive them all.
class Processes : public ::testing::TestWithParam<std::string> {
 protected:
  // GTEST_SKIP returns from SetUp before the store is made, and the test body is then not run, so
  // no test meets a null store_.
  void SetUp() override {
    if (GetParam() == "postgres" && !PostgresUrl()) GTEST_SKIP() << "NORRIK_TEST_POSTGRES_URL is not set";
    store_ = std::make_unique<TestStore>(GetParam());
  }
  std::unique_ptr<TestStore> store_;
};

TEST_P(Processes, TwoServersOnOneStoreShareEverything) {
  ServerProcess a(ServerArgs(*store_)), b(ServerArgs(*store_));
  ASSERT_NE(a.port(), 0) << a.startError();
  ASSERT_NE(b.port(), 0) << b.startError();
  Client alpha{a.port(), ""}, beta{b.port(), ""};
  ASSERT_TRUE(alpha.SignIn("two-servers-alpha-device"));
  ASSERT_TRUE(beta.SignIn("two-servers-beta-device"));
  // "Alpha" here and "alpha" below differ only in case, so the 409 shows two things: names are
  // compared without case, and the second process sees a name taken through the first.
  EXPECT_EQ(alpha.Call("PUT", "/v1/me/name", {{"name", "Alpha"}}).status, 200);
  EXPECT_EQ(beta.Call("PUT", "/v1/me/name", {{"name", "alpha"}}).status, 409);  // taken, on the other server
  EXPECT_EQ(beta.Call("PUT", "/v1/me/name", {{"name", "Beta"}}).status, 200);
  EXPECT_EQ(alpha.Call("POST", "/v1/leaderboards/distance/scores", {{"score", 300}}).status, 200);
  // 200 comes second only to the 300 posted through the other process. A server ranking just the
  // scores it had received itself would answer 1.
  EXPECT_EQ(beta.Call("POST", "/v1/leaderboards/distance/scores", {{"score", 200}}).json["rank"], 2);
  Reply top = beta.Call("GET", "/v1/leaderboards/distance/top");
  // An ASSERT, because the lines below index both entries.
  ASSERT_EQ(top.json["entries"].size(), 2u) << top.body;
  EXPECT_EQ(top.json["entries"][0]["name"], "Alpha");
  EXPECT_EQ(top.json["entries"][0]["score"], 300);
  EXPECT_EQ(top.json["entries"][1]["name"], "Beta");

  // A session made on one server is good on the other, and so is what it wrote.
  EXPECT_EQ(
      alpha.Call("PUT", "/v1/saves/slot", {{"version", 0}, {"data", "AAEC"}, {"modified_ms", 1}}).status,
      200);
  // The token came from server a and is used on server b. The first PUT, at version 0, created the
  // save, so the second PUT at version 0 is out of date and gets 409 instead of overwriting
  // "AAEC".
  Client alphaOnB{b.port(), alpha.token};
  EXPECT_EQ(alphaOnB.Call("GET", "/v1/saves/slot").json["data"], "AAEC");
  EXPECT_EQ(
      alphaOnB.Call("PUT", "/v1/saves/slot", {{"version", 0}, {"data", "AAAA"}, {"modified_ms", 2}}).status,
      409);
}

// Writers on their own accounts keep going while the server is killed; after a restart every write that
// was answered 200 is there.
TEST_P(Processes, EveryAcknowledgedWriteSurvivesAKill) {
  // Held by pointer so that a new process can take the place of the killed one. The writers read
  // server->port(), so they must be joined before the pointer is reassigned.
  auto server = std::make_unique<ServerProcess>(ServerArgs(*store_));
  ASSERT_NE(server->port(), 0) << server->startError();
  constexpr int kWriters = 8;
  // What one writer was told had succeeded, updated only after a 200. A best of -1 means no score
  // was acknowledged.
  struct Acked {
    std::string token;
    int64_t saveVersion = 0, best = -1;
    std::vector<std::string> unlocked;
  };
  // Sized before the threads start and never resized, so references into it stay valid. Each
  // thread touches only its own element and the main thread reads them after the joins, so no lock
  // is needed.
  std::vector<Acked> acked(kWriters);
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      Client c{server->port(), ""};
      // A writer that cannot sign in leaves its token unset, which the check after the restart
      // reports.
      if (!c.SignIn("kill-test-device-" + std::to_string(1000 + w))) return;
      Acked& mine = acked[size_t(w)];
      mine.token = c.token;
      // Requests go one after another and the first one not answered 200 ends the loop. An account
      // therefore has at most one write whose fate is unknown.
      for (int i = 1; i < 100000 && !stop; ++i) {
        // A save must name the version it replaces. Round 1 sends 0, round 2 sends 1, so
        // saveVersion is both the next version to send and the number of saves acknowledged.
        if (c.Call("PUT", "/v1/saves/progress",
                   {{"version", mine.saveVersion}, {"data", "AAEC"}, {"modified_ms", i}})
                .status == 200)
          ++mine.saveVersion;
        else
          break;
        // Writer 3 in round 12 posts 123. A writer's scores rise each round, so the latest
        // acknowledged one is its best, and with w below 10 no two writers post the same score.
        if (c.Call("POST", "/v1/leaderboards/distance/scores", {{"score", i * 10 + w}}).status == 200)
          mine.best = i * 10 + w;
        else
          break;
        // A new id each round, so a single lost unlock shows up by name.
        const std::string id = "milestone-" + std::to_string(i);
        if (c.Call("POST", "/v1/achievements/" + id).status == 200)
          mine.unlocked.push_back(id);
        else
          break;
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // SIGKILL cannot be caught, so the server gets no chance to flush or close anything. The wait
  // status proves that it died of this signal and had not already exited by itself.
  const int status = server->Kill(SIGKILL);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  stop = true;
  for (std::thread& t : writers) t.join();

  // The new process may get another port, so clients are rebuilt from it with the saved tokens.
  // The sessions have to survive the kill as well.
  server = std::make_unique<ServerProcess>(ServerArgs(*store_));
  ASSERT_NE(server->port(), 0) << server->startError();
  int64_t saves = 0, scores = 0, unlocks = 0;
  for (const Acked& a : acked) {
    ASSERT_FALSE(a.token.empty());
    Client c{server->port(), a.token};
    // A write in flight at the kill may or may not have landed; nothing answered may be missing.
    const int64_t version = c.Call("GET", "/v1/saves/progress").json.value("version", int64_t(0));
    // With 12 saves acknowledged, 12 or 13 is right: 11 would be a lost write, and 14 more than
    // the one request that could have been in flight.
    EXPECT_GE(version, a.saveVersion);
    EXPECT_LE(version, a.saveVersion + 1);
    Reply around = c.Call("GET", "/v1/leaderboards/distance/around?radius=0");
    // No entry reads as -1, the value Acked starts with, so a writer with no acknowledged score
    // still compares correctly. There is only a lower bound, since a score in flight may have
    // landed.
    const int64_t best =
        around.json["entries"].empty() ? -1 : around.json["entries"][0]["score"].get<int64_t>();
    EXPECT_GE(best, a.best);
    std::set<std::string> there;
    const Reply list = c.Call("GET", "/v1/achievements");
    for (const Json& e : list.json["achievements"]) there.insert(e["id"].get<std::string>());
    for (const std::string& id : a.unlocked) EXPECT_TRUE(there.count(id)) << id;
    saves += a.saveVersion;
    // Dividing drops the writer's number and leaves the round: 123 / 10 is 12 scores.
    scores += a.best >= 0 ? a.best / 10 : 0;
    unlocks += int64_t(a.unlocked.size());
  }
  std::cout << "acknowledged before the kill: " << saves << " saves, " << scores << " scores, " << unlocks
            << " unlocks; all found after the restart\n";
  // Guards against an empty pass: the writers must have averaged more than one acknowledged save
  // each.
  EXPECT_GT(saves, kWriters);
  RecordProperty("acknowledged_saves", int(saves));
  RecordProperty("acknowledged_unlocks", int(unlocks));
}

TEST_P(Processes, ExportAnalyticsWritesTheStoredEventsAsJsonLines) {
  std::vector<std::string> args = ServerArgs(*store_);
  args.push_back("--analytics-token");
  args.push_back("export-test-token");
  {
    // The inner block ends this server object before the export runs, so the events have to come
    // from the store.
    ServerProcess server(args);
    ASSERT_NE(server.port(), 0) << server.startError();
    // The analytics token is sent as the bearer token directly, with no sign-in.
    Client uploader{server.port(), "export-test-token"};
    Reply r = uploader.Call("POST", "/v1/analytics",
                            {{"batch", Json::array({{{"event", "run_end"}, {"insert_id", "L-1"}},
                                                    {{"event", "menu \"open\""}, {"insert_id", "L-2"}}})}});
    ASSERT_EQ(r.status, 200) << r.body;
  }
  // Runs the server binary's export command and parses its standard output. The store location is
  // in single quotes so the shell leaves characters such as & in a database URL alone.
  auto exportLines = [&](const std::string& extra) {
    const std::string command = std::string(buildpaths::ServerBinary()) + " export-analytics --store '" +
                                store_->where() + "'" + extra + " 2>/dev/null";
    std::FILE* p = popen(command.c_str(), "r");
    std::vector<Json> lines;
    // Each fgets result is parsed as one whole event, so an exported line has to fit in 4095
    // characters.
    char buf[4096];
    while (p && std::fgets(buf, sizeof buf, p)) lines.push_back(Json::parse(buf, nullptr, false));
    if (p) {
      EXPECT_EQ(pclose(p), 0);
    }
    return lines;
  };
  std::vector<Json> all = exportLines("");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["event"]["event"], "run_end");
  EXPECT_EQ(all[1]["event"]["event"], "menu \"open\"");
  EXPECT_TRUE(all[0]["received_ms"].is_number());
  // The id given to --after is itself left out: passing the first event's id returns just the
  // second.
  std::vector<Json> rest = exportLines(" --after " + std::to_string(all[0]["id"].get<int64_t>()));
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0]["event"]["insert_id"], "L-2");
}

INSTANTIATE_TEST_SUITE_P(Stores, Processes, ::testing::Values("sqlite", "postgres"), StoreName);

// libcurl may deliver a body in several pieces, so each is appended. Returning anything but the
// number of bytes received would make it abort the transfer.
size_t Collect(char* p, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(p, size * n);
  return size * n;
}

TEST(ServerTls, ServesHttpsWithTheDevelopmentCertificate) {
  TestStore store("sqlite");
  const std::string dir = store.dir().string();
  ASSERT_EQ(std::system(("bash " + std::string(buildpaths::SourceDir()) + "/scripts/dev-cert.sh " + dir +
                         " > /dev/null")
                            .c_str()),
            0);
  std::vector<std::string> args = ServerArgs(store);
  // The two paths are filled in below by position. The last four arguments are flag, certificate,
  // flag, key, so the certificate is at size - 3 and the key at size - 1; adding arguments after
  // these would shift both.
  for (const char* a : {"--tls-cert", "", "--tls-key", ""}) args.push_back(a);
  args[args.size() - 3] = dir + "/dev-cert.pem";
  args[args.size() - 1] = dir + "/dev-key.pem";
  ServerProcess server(args);
  ASSERT_NE(server.port(), 0) << server.startError();

  auto get = [&](const std::string& scheme, bool trust) {
    CURL* curl = curl_easy_init();
    std::string body;
    const std::string url = scheme + "://127.0.0.1:" + std::to_string(server.port()) + "/healthz";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Makes the development certificate the one authority trusted. Host checking stays on, so the
    // certificate must also be valid for 127.0.0.1.
    if (trust) curl_easy_setopt(curl, CURLOPT_CAINFO, (dir + "/dev-cert.pem").c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK ? body : "";
  };
  EXPECT_EQ(get("https", true), R"({"status":"ok"})");
  EXPECT_EQ(get("https", false), "");  // an unknown certificate is refused by the client
  EXPECT_EQ(get("http", false), "");   // no plain HTTP on a TLS port

  std::vector<std::string> bad = ServerArgs(store);
  for (const char* a : {"--tls-cert", "/nonexistent.pem", "--tls-key", "/nonexistent.pem"}) bad.push_back(a);
  // A server that cannot load its certificate must not start at all. Port 0 is how ServerProcess
  // shows that, with the cause in startError().
  ServerProcess refused(bad);
  EXPECT_EQ(refused.port(), 0);
  EXPECT_NE(refused.startError().find("certificate"), std::string::npos) << refused.startError();
}

// NORRIK_TEST_POSTGRES_CTL is a command that takes "stop" or "start" for the database under test; the
// PostgreSQL lane sets it and runs this test alone.
TEST(ServerPostgresRestart, RequestsGet503WhileItIsDownAndTheServerReconnects) {
  const char* ctl = std::getenv("NORRIK_TEST_POSTGRES_CTL");
  if (!PostgresUrl() || !ctl)
    GTEST_SKIP() << "NORRIK_TEST_POSTGRES_URL and NORRIK_TEST_POSTGRES_CTL are not set";
  TestStore store("postgres");
  ServerProcess server(ServerArgs(store));
  ASSERT_NE(server.port(), 0) << server.startError();
  Client c{server.port(), ""};
  // Signing in before the outage means the later failures come from the store and not from a
  // missing session.
  ASSERT_TRUE(c.SignIn("restart-test-device-1"));
  ASSERT_EQ(c.Call("POST", "/v1/leaderboards/d/scores", {{"score", 50}}).status, 200);

  ASSERT_EQ(std::system((std::string(ctl) + " stop").c_str()), 0);
  // The process itself is still running, so the 503 shows that the health check covers the
  // database too.
  EXPECT_EQ(c.Call("GET", "/healthz").status, 503);
  // 80 would beat the stored 50, so had this refused post been kept, the board read after the
  // restart would show it.
  Reply down = c.Call("POST", "/v1/leaderboards/d/scores", {{"score", 80}});
  EXPECT_EQ(down.status, 503);
  EXPECT_EQ(down.json["error"], "store_unavailable");
  EXPECT_EQ(c.Call("GET", "/v1/leaderboards/d/top").status, 503);
  ASSERT_EQ(std::system((std::string(ctl) + " start").c_str()), 0);

  int health = 0;
  // Up to 50 tries with 100 ms between them, about five seconds plus the calls themselves. The
  // server process is not restarted, so reaching 200 means it reconnected by itself.
  for (int i = 0; i < 50 && health != 200; ++i) {
    health = c.Call("GET", "/healthz").status;
    if (health != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(health, 200);
  Reply top = c.Call("GET", "/v1/leaderboards/d/top");
  ASSERT_EQ(top.status, 200);
  EXPECT_EQ(top.json["entries"][0]["score"],
            50);  // what was written before is there, the refused post is not
  // Posted with the token from before the outage: the session still holds and writes work again.
  EXPECT_EQ(c.Call("POST", "/v1/leaderboards/d/scores", {{"score", 90}}).json["best"], 90);
}

}  // namespace
}  // namespace srvtest
