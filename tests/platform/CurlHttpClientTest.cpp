/*
 * Runs the HTTP client over real local connections against a small server started for each test.
 * Send returns before the answer exists; the callback is posted to the main thread queue and runs
 * when the test drains it. Run wraps that round trip for tests needing one answer at a time, while
 * the routine test lets the engine's frames do the draining. Throughout, a reply with an HTTP
 * status is kept apart from a network error, which has status 0, an error text and no body.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>

#include "engine/Engine.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/services/KeyValueStore.h"
#include "platform/desktop/CurlHttpClient.h"
#include "tests/support/LocalHttpServer.h"

namespace {

class CurlHttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("\"1700000000\"", "application/json");
    });
    server.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("42", "text/plain");
    });
    server.server.Get("/busy", [](const httplib::Request&, httplib::Response& res) {
      res.status = 429;
      res.set_header("Retry-After", "  17 ");
      res.set_content("{}", "application/json");
    });
    server.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // Joins the header and the body so that a single reply proves both arrived.
      res.set_content(req.get_header_value("X-Key") + "|" + req.body, "text/plain");
    });
    server.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      // Long enough to outlast the 0.3 s time-out case and to be still pending while another
      // request is answered.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      res.set_content("late", "text/plain");
    });
    server.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'x'), "text/plain");
    });
    server.Start();
  }

  // Sends one request and drains the queue until its answer is in. If none comes, the expectation
  // records the failure and a substitute network error keeps the caller from reading an empty
  // optional.
  eng::HttpResponse Run(eng::HttpRequest request) {
    std::optional<eng::HttpResponse> got;
    std::thread::id answeredOn;
    client.Send(std::move(request), [&](eng::HttpResponse r) {
      answeredOn = std::this_thread::get_id();
      got = std::move(r);
    });
    EXPECT_TRUE(DrainUntil(queue, [&] { return got.has_value(); }));
    EXPECT_EQ(answeredOn, std::this_thread::get_id()) << "answers must run on the draining thread";
    return got.value_or(eng::HttpResponse::NetworkError("no answer"));
  }

  LocalHttpServer server;
  eng::MainThreadQueue queue;
  // Built on the queue, so it is declared after it and destroyed first, while the queue and the
  // server still exist.
  plat::CurlHttpClient client{queue};
};

TEST_F(CurlHttpClientTest, RepliesKeepTheirStatusApartFromNetworkErrors) {
  eng::HttpRequest ok;
  ok.url = server.url("/hello");
  auto r = Run(ok);
  EXPECT_FALSE(r.networkError);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "\"1700000000\"");
  EXPECT_TRUE(r.ok());

  eng::HttpRequest missing;
  missing.url = server.url("/missing");
  r = Run(missing);
  EXPECT_FALSE(r.networkError) << "an HTTP error status is a reply";
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body, "42");
  EXPECT_FALSE(r.ok());

  eng::HttpRequest busy;
  busy.url = server.url("/busy");
  r = Run(busy);
  EXPECT_EQ(r.status, 429);
  EXPECT_EQ(r.Header("retry-after"), "17") << "any case, the value trimmed";
  EXPECT_EQ(r.Header("Content-Type"), "application/json");
  // A header the reply lacks reads as an empty string.
  EXPECT_EQ(r.Header("X-None"), "");
}

TEST_F(CurlHttpClientTest, PostSendsHeadersAndBody) {
  eng::HttpRequest post;
  post.method = "POST";
  post.url = server.url("/echo");
  // A value containing a line break does not make the request fail: X-Key and the body still have
  // to arrive.
  post.headers = {{"X-Key", "abc"}, {"X-Bad", "a\r\nX-Injected: 1"}};
  post.body = std::string("{\"e\":1}");
  auto r = Run(post);
  ASSERT_FALSE(r.networkError) << r.error;
  EXPECT_EQ(r.body, "abc|{\"e\":1}");
}

TEST_F(CurlHttpClientTest, FailuresAreNetworkErrors) {
  struct Case {
    const char* what;
    std::string url;
    double timeout;
    size_t cap;
  };
  // Each case trips one limit only: 10 s and 1 MiB are generous enough that neither the time-out
  // nor the cap can be the cause elsewhere.
  const Case cases[] = {
      {"refused connection", "http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/x", 10, 1 << 20},
      {"time-out", server.url("/slow"), 0.3, 1 << 20},
      {"reply over the cap", server.url("/big"), 10, 1000},
      {"scheme other than http(s)", "file:///etc/passwd", 10, 1 << 20},
      {"not a URL", "::", 10, 1 << 20},
  };
  for (const Case& c : cases) {
    eng::HttpRequest req;
    req.url = c.url;
    req.timeoutSeconds = c.timeout;
    req.maxReplyBytes = c.cap;
    auto r = Run(req);
    EXPECT_TRUE(r.networkError) << c.what;
    // Nothing partial gets through: the 5000-byte reply over a cap of 1000 delivers neither its
    // 200 status nor the bytes read so far.
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
    EXPECT_TRUE(r.body.empty()) << c.what;
  }
}

TEST_F(CurlHttpClientTest, SlowRequestsDoNotHoldUpOthers) {
  std::optional<eng::HttpResponse> slow, fast;
  eng::HttpRequest s;
  s.url = server.url("/slow");
  client.Send(s, [&](eng::HttpResponse r) { slow = std::move(r); });
  client.Get(server.url("/hello"), [&](eng::HttpResponse r) { fast = std::move(r); });
  ASSERT_TRUE(DrainUntil(queue, [&] { return fast.has_value(); }));
  // The slow request was sent first, so a client working through them one by one would have
  // answered it before the fast one.
  EXPECT_FALSE(slow.has_value());
  ASSERT_TRUE(DrainUntil(queue, [&] { return slow.has_value(); }));
  EXPECT_EQ(slow->body, "late");
}

TEST_F(CurlHttpClientTest, DestroyingTheClientWithRequestsInFlightIsSafe) {
  auto other = std::make_unique<plat::CurlHttpClient>(queue);
  bool answered = false;
  other->Get(server.url("/slow"), [&](eng::HttpResponse) { answered = true; });
  // The server is still sleeping here. The drain that follows would run a callback if the
  // destroyed client had left one in the queue.
  other.reset();
  queue.Drain();
  EXPECT_FALSE(answered);
}

// A routine awaiting a request resumes in a frame of the engine once the answer has reached the main thread.
struct Fetcher : eng::Component {
  std::string url;
  std::optional<eng::HttpResponse> reply;
  // Stays -1 until the routine has resumed.
  long resumedFrame = -1;
  eng::Routine Fetch() {
    eng::HttpRequest req;
    req.url = url;
    reply = co_await eng::WaitForReply{world().GetService<eng::HttpClient>(), req};
    resumedFrame = world().time.frameCount;
  }
  void Start() override { StartRoutine(Fetch()); }
};

TEST_F(CurlHttpClientTest, RoutineAwaitsTheReplyAcrossFrames) {
  auto store = eng::MakeMemoryStore();
  eng::Engine engine(1, store.get());
  // Uses the engine's own queue, which Step drains; that is why the loop below only steps and
  // never drains by itself.
  plat::CurlHttpClient http(engine.world().mainThread);
  engine.world().SetService<eng::HttpClient>(&http);
  auto* f = engine.world().CreateObject("Fetcher")->AddComponent<Fetcher>();
  // Must be set before the first Step, because the routine copies it into its request when it
  // runs.
  f->url = server.url("/hello");
  engine.Step(1.0f / 60);
  ASSERT_FALSE(f->reply.has_value()) << "the answer cannot be there within the frame that sent it";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!f->reply && std::chrono::steady_clock::now() < end) {
    // Gives the server real time to answer, since simulated frames pass much faster than 1/60 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine.Step(1.0f / 60);
  }
  ASSERT_TRUE(f->reply.has_value());
  EXPECT_EQ(f->reply->body, "\"1700000000\"");
  // The request went out in the first step, so the routine must resume in a later frame.
  EXPECT_GT(f->resumedFrame, 1);

  // Without a client the routine gets a network error at once.
  engine.world().SetService<eng::HttpClient>(nullptr);
  auto* g = engine.world().CreateObject("Offline")->AddComponent<Fetcher>();
  g->url = server.url("/hello");
  engine.Step(1.0f / 60);
  ASSERT_TRUE(g->reply.has_value());
  EXPECT_TRUE(g->reply->networkError);
  // Removes the objects and their routines now, because the client, declared after the engine, is
  // destroyed before it.
  engine.world().Clear();
}

}  // namespace

namespace {

// HTTPS is verified: a server with a self-signed certificate is refused as a network error.
TEST(CurlHttpsTest, ASelfSignedCertificateIsRefused) {
  const std::string dir = ::testing::TempDir();
  const std::string cert = dir + "norrik_selfsigned.pem", key = dir + "norrik_selfsigned.key";
  // The key is left unencrypted so that the server can load it without a passphrase.
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                           key + " -out " + cert + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl to make a certificate";
  httplib::SSLServer server(cert.c_str(), key.c_str());
  ASSERT_TRUE(server.is_valid());
  server.Get("/hello",
             [](const httplib::Request&, httplib::Response& res) { res.set_content("1", "text/plain"); });
  // Binding apart from listening makes the port known before the serving thread starts.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  eng::MainThreadQueue queue;
  std::optional<eng::HttpResponse> got;
  {
    plat::CurlHttpClient client(queue);
    client.Get("https://127.0.0.1:" + std::to_string(port) + "/hello", [&](eng::HttpResponse r) { got = r; });
    // Not an ASSERT: returning early with the thread still joinable would terminate the program.
    // The fatal checks wait until after the join.
    EXPECT_TRUE(DrainUntil(queue, [&] { return got.has_value(); }));
  }
  // Makes the blocking listen call return; without it the join would never finish.
  server.stop();
  serving.join();
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->networkError);
  EXPECT_EQ(got->status, 0);
  EXPECT_TRUE(got->body.empty());
  // The text must mention the certificate, so that a connection failing for another reason does
  // not pass.
  EXPECT_NE(got->error.find("certificate"), std::string::npos) << got->error;
}

}  // namespace
