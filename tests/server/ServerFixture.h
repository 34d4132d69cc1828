/*
 * Each test builds a store, an Api over it and an HttpServer over that, then talks to the server
 * through real HTTP requests on 127.0.0.1. The gtest parameter names the kind of store, so one
 * test body can run on SQLite and on PostgreSQL. Start may be called again within a test: it
 * replaces the Api and the server but keeps the open store, which is how a restart with kept data
 * is played. The server's time comes from a number held in the fixture, and its log goes to a
 * temporary file that the test can read back.
 */
#pragma once
// A real norrik-server in the test's process (HTTP on a free port) over a fresh store: a SQLite file in a
// temporary folder, or, with NORRIK_TEST_POSTGRES_URL set, a schema of its own on that PostgreSQL.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "server/api/Api.h"
#include "server/api/ScoreReplayVerifier.h"
#include "server/http/HttpServer.h"
#include "server/store/Store.h"

namespace srvtest {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A variable that is set but empty counts as unset, so callers need to test for null alone.
inline const char* PostgresUrl() {
  const char* url = std::getenv("NORRIK_TEST_POSTGRES_URL");
  return url && *url ? url : nullptr;
}

// One store to test on: its address, and what to do to drop it afterwards.
class TestStore {
 public:
  // Any kind other than "sqlite" is taken as PostgreSQL and needs PostgresUrl() to be non-null.
  // The process id and a random number in the tag keep test processes running side by side out of
  // each other's store.
  explicit TestStore(const std::string& kind) : kind_(kind) {
    std::random_device rd;
    const std::string tag = std::to_string(getpid()) + "_" + std::to_string(rd() % 1000000000);
    if (kind == "sqlite") {
      dir_ = fs::temp_directory_path() / ("norrik-server-test-" + tag);
      fs::create_directories(dir_);
      where_ = (dir_ / "store.sqlite3").string();
    } else {
      schema_ = "t_" + tag;
      // The name goes into the SQL unquoted. That works because it starts with a letter and
      // otherwise holds just digits and underscores, as in t_812_5077.
      Admin("CREATE SCHEMA " + schema_);
      const std::string base = PostgresUrl();
      where_ =
          base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
    }
  }
  ~TestStore() {
    // Just one of dir_ and schema_ is set, depending on the kind. The error_code overload reports
    // a failed removal without throwing, which a destructor must not do.
    if (!dir_.empty()) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
    }
    // CASCADE takes the tables along; PostgreSQL refuses to drop a schema that still holds
    // objects.
    if (!schema_.empty()) Admin("DROP SCHEMA " + schema_ + " CASCADE");
  }
  const std::string& where() const { return where_; }
  const fs::path& dir() const { return dir_; }
  std::unique_ptr<srv::Store> Open() const {
    return std::make_unique<srv::Store>(srv::Store::OpenDatabase(where_, 8));
  }

 private:
  // Runs one statement on a connection of its own. A connection that failed also ends up as a test
  // failure here, as its result status is not PGRES_COMMAND_OK. EXPECT carries on after a failure,
  // so the result and the connection are still released.
  static void Admin(const std::string& sql) {
    PGconn* c = PQconnectdb(PostgresUrl());
    PGresult* r = PQexec(c, sql.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
  }
  std::string kind_, where_, schema_;
  fs::path dir_;
};

// A status of 0 means that no answer came. When the body is not JSON, json holds a discarded value
// while body keeps the raw text.
struct Reply {
  int status = 0;
  Json json;
  std::string body;
  httplib::Headers headers;
  std::string Header(const std::string& k) const {
    auto it = headers.find(k);
    return it == headers.end() ? "" : it->second;
  }
};

// The server under test and a client speaking to it.
class ServerTest : public ::testing::TestWithParam<std::string> {
 protected:
  // A skip leaves SetUp before anything is made, but gtest still runs TearDown, which therefore
  // has to cope with null pointers.
  void SetUp() override {
    if (GetParam() == "postgres" && !PostgresUrl()) GTEST_SKIP() << "NORRIK_TEST_POSTGRES_URL is not set";
    store_ = std::make_unique<TestStore>(GetParam());
    db_ = store_->Open();
    Start(config_);
  }
  // The server refers to the Api and the Api to the open store, so they go in that order. The
  // store is closed before store_ deletes its folder or schema, and the log file is closed once no
  // server can write to it.
  void TearDown() override {
    verifier_.reset();
    server_.reset();
    api_.reset();
    db_.reset();
    store_.reset();
    std::fclose(logFile_);
  }
  // Reads the log from its beginning. The loop runs to the end of the file, so lines logged later
  // are appended and a second call returns the old and the new ones.
  std::string LogText() {
    std::fflush(logFile_);
    std::rewind(logFile_);
    std::string text;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, logFile_)) text.append(buf, n);
    return text;
  }
  // Starts again, proving scores by their replays as norrik-server does.
  void StartVerifying(srv::ScoreReplayVerifier::Config config = {}) {
    verifier_.reset();
    server_.reset();
    verifier_ = std::make_unique<srv::ScoreReplayVerifier>(config);
    Start(config_);
  }
  // Starts (again) with this configuration.
  void Start(srv::ApiConfig config) {
    // The running server holds a reference to the Api, so it has to stop before api_ is replaced.
    // db_ stays open, so what was stored before the restart is still there.
    server_.reset();
    api_ = std::make_unique<srv::Api>(*db_, std::move(config));
    api_->SetClock([this] { return nowMs_.load(); });
    // verifier_ outlives a plain Start, so once StartVerifying has run, later restarts go on
    // verifying scores.
    if (verifier_)
      api_->SetScoreVerifier(
          [v = verifier_.get()](const srv::ScoreClaim& c, std::function<void(srv::ScoreCheck)> done) {
            v->Check(c, std::move(done));
          });
    srv::HttpServer::Config http;
    // Port 0 lets the system pick a free port; Start() returns the one it got.
    http.port = 0;
    http.threads = 4;
    server_ = std::make_unique<srv::HttpServer>(http, *api_, log_);
    port_ = server_->Start();
  }

  // Each call uses a new client. A method not named in the chain is sent as DELETE, and the body
  // is passed on for PUT and POST alone.
  Reply Call(const std::string& method, const std::string& path, const std::string& token = "",
             const std::string& body = "", httplib::Headers headers = {}) {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(30, 0);
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    httplib::Result r = method == "GET"       ? c.Get(path.c_str(), headers)
                        : method == "PUT"     ? c.Put(path.c_str(), headers, body, "application/json")
                        : method == "POST"    ? c.Post(path.c_str(), headers, body, "application/json")
                        : method == "OPTIONS" ? c.Options(path.c_str(), headers)
                                              : c.Delete(path.c_str(), headers);
    Reply out;
    if (!r) {
      ADD_FAILURE() << method << " " << path << ": no answer";
      return out;
    }
    out.status = r->status;
    out.body = r->body;
    out.headers = r->headers;
    // With exceptions turned off, a body that is not JSON gives a discarded value, so tests can
    // also look at empty or plain text answers.
    out.json = Json::parse(r->body, nullptr, false);
    return out;
  }
  Reply Post(const std::string& path, const Json& body, const std::string& token = "") {
    return Call("POST", path, token, body.dump());
  }
  Reply Put(const std::string& path, const Json& body, const std::string& token = "") {
    return Call("PUT", path, token, body.dump());
  }
  Reply Get(const std::string& path, const std::string& token = "") { return Call("GET", path, token); }

  // Signs a device in; the device id is built from n.
  Reply SignIn(int n, const Json& extra = Json::object()) {
    Json body = extra;
    // Adding 100000 keeps the id long enough for IsDevice, which wants at least 16 characters: n =
    // 1 gives test-device-100001, which has 18. A device given in extra is overwritten.
    body["device"] = "test-device-" + std::to_string(100000 + n);
    return Post("/v1/session", body);
  }
  std::string TokenFor(int n) {
    Reply r = SignIn(n);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json.value("token", "");
  }

  // Start receives a copy, so a change made here takes effect at the next Start(config_) or
  // StartVerifying.
  srv::ApiConfig config_{"analytics-secret", {"https://play.example"}, 0, 0};
  // Milliseconds, read by the Api's clock. It is atomic because the server's threads read it while
  // the test moves time on.
  std::atomic<int64_t> nowMs_{1'800'000'000'000};
  std::unique_ptr<TestStore> store_;
  std::unique_ptr<srv::Store> db_;
  // Has to stay above log_: members are initialised in the order of their declaration, and log_
  // takes this pointer.
  std::FILE* logFile_ = std::tmpfile();
  srv::RequestLog log_{logFile_};
  std::unique_ptr<srv::Api> api_;
  std::unique_ptr<srv::HttpServer> server_;
  std::unique_ptr<srv::ScoreReplayVerifier> verifier_;  // none: scores are kept unverified
  uint16_t port_ = 0;
};

// gtest puts this into the test's name, where it accepts letters, digits and underscores.
inline std::string StoreName(const ::testing::TestParamInfo<std::string>& info) {
  return info.param;
}

}  // namespace srvtest
