#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace srv {

// How norrik-server was asked to run: from its config file (TOML), then the command line over it.
struct ServerOptions {
  enum class Command { Serve, ExportAnalytics, Help };
  Command command = Command::Serve;
  std::string listen = "127.0.0.1:8080";
  std::string store = "norrik-server.sqlite3";
  int threads = 4;
  int pool = 8;                       // PostgreSQL connections
  int writeGroups = 4;                // PostgreSQL: single-statement writes committed at once, in groups
  std::string sqliteSync = "normal";  // "normal": survives a kill of the process; "full": a power cut too
  std::string log = "-";              // "-" standard output, "off", or a file appended to
  std::string tlsCert, tlsKey;
  std::vector<std::string> allowOrigins;
  std::string analyticsToken;
  double addressRate = 50;
  double accountRate = 20;
  int verifiers = 2;           // threads playing posted replays
  bool requireReplay = false;  // a score without its replay is refused (else kept unverified)
  int64_t exportAfter = 0;     // export-analytics: events after this id

  // The listen address split; false when it is not HOST:PORT (an IPv6 host in brackets).
  bool SplitListen(std::string& host, uint16_t& port) const;
};

static constexpr size_t kServerConfigMaxBytes = 64 * 1024;

// Reads the config file's text into opts; on a fault, false and a message naming the line.
bool ParseServerConfig(std::string_view text, const std::string& sourceName, ServerOptions& opts,
                       std::string& error);
// Reads argv (a --config FILE first, then every other option over it).
bool ParseServerArgs(int argc, const char* const* argv, ServerOptions& opts, std::string& error);
std::string ServerHelp();

}  // namespace srv
