#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/AnalyticsUploader.h"
#include "platform/desktop/CurlHttpClient.h"
#include "tests/support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;
using plat::AnalyticsUploader;

constexpr const char* kToken = "tok-7f3a9c";

std::vector<std::string> Lines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A real local collector: records each batch's events and its authorisation header.
class AnalyticsUploaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("norrik-analytics-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    server.server.Post("/track", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> l(m);
      auth.push_back(req.get_header_value("Authorization"));
      const auto body = nlohmann::json::parse(req.body, nullptr, false);
      std::vector<std::string> names;
      if (body.is_object() && body["batch"].is_array())
        for (const auto& e : body["batch"]) names.push_back(e.value("event", "?"));
      batches.push_back(names);
      res.set_content("{\"status\":1}", "application/json");
    });
    server.Start();
  }
  void TearDown() override { fs::remove_all(dir); }

  AnalyticsUploader::Config Config(const std::string& endpoint) {
    AnalyticsUploader::Config c;
    c.endpoint = endpoint;
    c.token = kToken;
    c.dataDir = dir.string();
    c.batchSize = 20;
    c.flushSeconds = 0.05;
    c.requestTimeout = 2.0;
    return c;
  }
  AnalyticsUploader::LogFn Log() {
    return [this](const std::string& line) {
      std::lock_guard<std::mutex> l(m);
      log.push_back(line);
    };
  }
  size_t Received() {
    std::lock_guard<std::mutex> l(m);
    size_t n = 0;
    for (const auto& b : batches) n += b.size();
    return n;
  }

  fs::path dir;
  eng::MainThreadQueue queue;
  plat::CurlHttpClient http{queue};
  std::mutex m;
  std::vector<std::vector<std::string>> batches;
  std::vector<std::string> auth;
  std::vector<std::string> log;
  // Last, so it is stopped first: a request still being answered when a case ends writes to the members above.
  LocalHttpServer server;
};

TEST_F(AnalyticsUploaderTest, BatchesReachTheCollectorInOrderWithTheToken) {
  AnalyticsUploader up(Config(server.url("/track")), &http, Log());
  for (int i = 0; i < 45; ++i) up.Track("event" + std::to_string(i), nlohmann::ordered_json::object());
  ASSERT_TRUE(DrainUntil(queue, [&] { return up.sentCount() == 45; }));
  EXPECT_EQ(up.queuedCount(), 0u);
  std::lock_guard<std::mutex> l(m);
  ASSERT_GE(batches.size(), 3u);
  std::vector<std::string> all;
  for (const auto& b : batches) {
    EXPECT_LE(b.size(), 20u);
    all.insert(all.end(), b.begin(), b.end());
  }
  ASSERT_EQ(all.size(), 45u);
  for (int i = 0; i < 45; ++i) EXPECT_EQ(all[size_t(i)], "event" + std::to_string(i));
  for (const auto& a : auth) EXPECT_EQ(a, std::string("Bearer ") + kToken);
}

TEST_F(AnalyticsUploaderTest, NothingIsLostWhileTheCollectorIsDownAndTheTokenIsNeverLogged) {
  const std::string down = "http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/track";
  {
    AnalyticsUploader up(Config(down), &http, Log());
    for (const char* e : {"Time API Succes", "Fail Restore Android", "hat_red"})
      up.Track(e, nlohmann::ordered_json::object());
    ASSERT_TRUE(DrainUntil(queue, [&] {
      std::lock_guard<std::mutex> l(m);
      return !log.empty();
    }));
    EXPECT_EQ(up.sentCount(), 0u);
    EXPECT_EQ(up.queuedCount(), 3u);
  }  // a normal exit with the collector still down
  EXPECT_EQ(Lines(dir / AnalyticsUploader::kQueueFile).size(), 3u);
  for (const auto& line : log) EXPECT_EQ(line.find(kToken), std::string::npos) << line;

  // The next launch, with the collector back, sends them first.
  AnalyticsUploader up(Config(server.url("/track")), &http, Log());
  up.Track("after", nlohmann::ordered_json::object());
  ASSERT_TRUE(DrainUntil(queue, [&] { return up.sentCount() == 4; }));
  std::vector<std::string> all;
  {
    std::lock_guard<std::mutex> l(m);
    for (const auto& b : batches) all.insert(all.end(), b.begin(), b.end());
  }
  EXPECT_EQ(all, (std::vector<std::string>{"Time API Succes", "Fail Restore Android", "hat_red", "after"}));
  EXPECT_FALSE(fs::exists(dir / AnalyticsUploader::kQueueFile));
}

// The queue file of the last launch holds its events until they are delivered: while the collector is down
// the file is still whole (a crash then loses nothing), and it goes once they are sent.
TEST_F(AnalyticsUploaderTest, TheLastLaunchsQueueFileStaysUntilItsEventsAreSent) {
  fs::create_directories(dir);
  const std::vector<std::string> kept = {R"({"event":"a","properties":{},"time":1,"insert_id":"x-0"})",
                                         R"({"event":"b","properties":{},"time":1,"insert_id":"x-1"})",
                                         R"({"event":"c","properties":{},"time":1,"insert_id":"x-2"})"};
  {
    std::ofstream out(dir / AnalyticsUploader::kQueueFile);
    for (const auto& e : kept) out << e << '\n';
  }
  {
    const std::string down = "http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/track";
    AnalyticsUploader up(Config(down), &http, Log());
    ASSERT_TRUE(DrainUntil(queue, [&] {
      std::lock_guard<std::mutex> l(m);
      return log.size() >= 2;  // queued again, then a failed upload
    }));
    EXPECT_EQ(Lines(dir / AnalyticsUploader::kQueueFile), kept);
  }
  // Delivered a batch at a time: the file shrinks to what is still unsent, then goes.
  auto c = Config(server.url("/track"));
  c.batchSize = 2;
  AnalyticsUploader up(c, &http, Log());
  ASSERT_TRUE(DrainUntil(queue, [&] { return up.sentCount() == 3; }));
  EXPECT_FALSE(fs::exists(dir / AnalyticsUploader::kQueueFile));
  std::lock_guard<std::mutex> l(m);
  EXPECT_EQ(batches, (std::vector<std::vector<std::string>>{{"a", "b"}, {"c"}}));
}

TEST_F(AnalyticsUploaderTest, WithoutAnEndpointEventsGoToTheLocalFile) {
  {
    AnalyticsUploader up(Config(""), &http, Log());
    up.Track("Time API Fail", nlohmann::ordered_json::object());
    up.Track("caciula \xC8\x99", nlohmann::ordered_json::object());
    ASSERT_TRUE(DrainUntil(queue, [&] { return up.sentCount() == 2; }));
  }
  const auto lines = Lines(dir / AnalyticsUploader::kLocalFile);
  ASSERT_EQ(lines.size(), 2u);
  const auto first = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(first["event"], "Time API Fail");
  EXPECT_TRUE(first["properties"].is_object() && first["properties"].empty());
  EXPECT_EQ(nlohmann::json::parse(lines[1])["event"], "caciula \xC8\x99");
  EXPECT_EQ(Received(), 0u);
}

TEST(AnalyticsEndpoint, HttpsOrThisMachineOnly) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {{"https://collect.example.org/track", true},
               {"HTTPS://x.example/t", true},
               {"http://127.0.0.1:8080/track", true},
               {"http://localhost/track", true},
               {"http://LOCALHOST:9/t", true},
               {"http://[::1]:9/t", true},
               {"http://collect.example.org/track", false},
               {"http://localhost.example.org/t", false},
               {"http://127.0.0.1.example.org/t", false},
               {"ftp://127.0.0.1/t", false},
               // User information hides the real host: the token would go in clear to the host after the "@".
               {"http://localhost:9@203.0.113.5/collect", false},
               {"http://localhost@203.0.113.5/", false},
               {"http://u:p@127.0.0.1:9/t", false},
               {"https://user:secret@collect.example.org/t", false},
               {"https://", false},
               {"localhost/track", false},
               {"", false}};
  for (const Case& c : cases) EXPECT_EQ(AnalyticsUploader::AcceptableEndpoint(c.url), c.ok) << c.url;
}

TEST_F(AnalyticsUploaderTest, AnAddressWithUserInformationIsNeverSent) {
  const std::string url = server.url("/track");  // http://127.0.0.1:PORT/track
  std::optional<eng::HttpResponse> got;
  eng::HttpRequest r;
  r.method = "POST";
  r.url = "http://someone:secret@" + url.substr(7);
  r.body = "{}";
  http.Send(r, [&](eng::HttpResponse resp) { got = std::move(resp); });
  ASSERT_TRUE(DrainUntil(queue, [&] { return got.has_value(); }));
  EXPECT_TRUE(got->networkError);
  EXPECT_NE(got->error.find("user name or password"), std::string::npos) << got->error;
  EXPECT_EQ(Received(), 0u);
  std::lock_guard<std::mutex> l(m);
  EXPECT_TRUE(batches.empty());
}

TEST_F(AnalyticsUploaderTest, FilesInTheDataFolderAreNeitherWrittenThroughALinkNorReadFromAPipe) {
  fs::create_directories(dir);
  const fs::path outside = dir / "passwd";
  { std::ofstream(outside) << "root:x:0:0"; }
  fs::create_symlink(outside, dir / AnalyticsUploader::kLocalFile);
  ASSERT_EQ(mkfifo((dir / AnalyticsUploader::kQueueFile).c_str(), 0644), 0);  // would block a plain open
  {
    AnalyticsUploader up(Config(""), &http, Log());
    up.Track("hat_red", nlohmann::ordered_json::object());
    ASSERT_TRUE(DrainUntil(queue, [&] {
      std::lock_guard<std::mutex> l(m);
      return log.size() >= 2;  // the pipe not read, then the link not written
    }));
    EXPECT_EQ(up.sentCount(), 0u) << "a refused local file keeps the event queued";
  }
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "root:x:0:0");
  std::lock_guard<std::mutex> l(m);
  const auto has = [&](const std::string& text) {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("analytics-queue.jsonl is a FIFO; not read")) << testing::PrintToString(log);
  EXPECT_TRUE(has("analytics.jsonl is a link; nothing written")) << testing::PrintToString(log);
}

}  // namespace
