// norrik-server: the game's online services over HTTP, on a SQLite file or PostgreSQL.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

#include "server/ServerOptions.h"
#include "server/api/Api.h"
#include "server/api/ScoreReplayVerifier.h"
#include "server/http/HttpServer.h"
#include "server/http/RequestLog.h"
#include "server/store/ExpirySweeper.h"
#include "server/store/Store.h"

namespace {
// What the store is, for messages: a PostgreSQL address may hold a password, so only its kind is shown.
std::string StoreLabel(const std::string& store) {
  if (store.rfind("postgresql://", 0) == 0 || store.rfind("postgres://", 0) == 0) return "postgresql";
  return "sqlite " + store;
}
}  // namespace

int main(int argc, char** argv) {
  srv::ServerOptions opts;
  std::string error;
  if (!srv::ParseServerArgs(argc, argv, opts, error)) {
    std::cerr << "norrik-server: " << error << "\n";
    return 2;
  }
  if (opts.command == srv::ServerOptions::Command::Help) {
    std::cout << srv::ServerHelp();
    return 0;
  }
  // Every keep-alive connection holds a descriptor: take all the system allows this process.
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  try {
    srv::Store store(
        srv::Store::OpenDatabase(opts.store, opts.pool, opts.sqliteSync == "full", opts.writeGroups));
    if (opts.command == srv::ServerOptions::Command::ExportAnalytics) {
      const size_t n = store.ExportAnalytics(std::cout, opts.exportAfter);
      std::cout.flush();
      std::cerr << "norrik-server: exported " << n << " events\n";
      return 0;
    }
    // A server that has just started is often met by a crowd (players coming back after a restart): its
    // database connections are opened now rather than by the crowd's first requests.
    try {
      store.OpenAll();
    } catch (const srv::StoreUnavailable& e) {
      std::cerr << "norrik-server: not every store connection opened at start (the rest open when needed): "
                << e.what() << "\n";
    }
    std::FILE* logFile = nullptr;
    if (opts.log == "-")
      logFile = stdout;
    else if (opts.log != "off" && !(logFile = std::fopen(opts.log.c_str(), "ae"))) {
      std::cerr << "norrik-server: cannot open the log file " << opts.log << "\n";
      return 2;
    }
    // Expired sessions and link codes leave the tables once a minute, off every request's path.
    srv::ExpirySweeper sweeper(store, std::chrono::minutes(1), [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    });
    srv::RequestLog log(logFile);
    srv::ApiConfig apiConfig{opts.analyticsToken, opts.allowOrigins, opts.addressRate, opts.accountRate};
    srv::Api api(store, apiConfig);
    srv::HttpServer::Config http;
    opts.SplitListen(http.host, http.port);
    http.threads = opts.threads;
    http.tlsCert = opts.tlsCert;
    http.tlsKey = opts.tlsKey;
    srv::HttpServer server(http, api, log);
    // After the server: it goes first at the end, finishing the replays it took while the server, stopped,
    // still takes what they hand back.
    srv::ScoreReplayVerifier::Config verifierConfig;
    verifierConfig.threads = unsigned(opts.verifiers);
    verifierConfig.requireReplay = opts.requireReplay;
    srv::ScoreReplayVerifier verifier(verifierConfig);
    api.SetScoreVerifier([&verifier](const srv::ScoreClaim& c, std::function<void(srv::ScoreCheck)> done) {
      verifier.Check(c, std::move(done));
    });
    const uint16_t port = server.Start();
    const std::string scheme = opts.tlsCert.empty() ? "http" : "https";
    const std::string host = http.host.find(':') != std::string::npos ? "[" + http.host + "]" : http.host;
    std::cerr << "norrik-server: listening on " << scheme << "://" << host << ":" << port
              << " (store: " << StoreLabel(opts.store) << ")" << std::endl;
    if (opts.analyticsToken.empty())
      std::cerr << "norrik-server: no --analytics-token: analytics uploads are refused\n";
    log.Note("listening on port " + std::to_string(port));
    server.RunUntilSignalled();
    if (logFile && logFile != stdout) std::fclose(logFile);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "norrik-server: " << e.what() << "\n";
    return 1;
  }
}
