/*
 * Tables of command lines and TOML texts are run through the two option parsers, each row on a
 * fresh ServerOptions, so nothing carries over from one row to the next. Rows that must parse
 * bring a small predicate on the result; rows that must fail are checked for an error text. One
 * more test sets the two sources against each other through a real config file, and the last
 * writes request log records and reads them back as JSON.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "server/ServerOptions.h"
#include "server/http/RequestLog.h"

namespace {
using srv::ServerOptions;

// Puts a program name in front, as main would receive it. The list is taken by value, so the
// caller's table stays unchanged. There is no null pointer after the last argument, unlike in
// main's argv, so the parser has to go by the count.
bool Args(std::vector<const char*> args, ServerOptions& o, std::string& error) {
  args.insert(args.begin(), "norrik-server");
  return srv::ParseServerArgs(int(args.size()), args.data(), o, error);
}

// The row without arguments pins the defaults. The others check just the fields they name, so a
// new option needs a row of its own and a term in the defaults row.
TEST(ServerOptions, EveryCommandLineOption) {
  struct Case {
    std::vector<const char*> args;
    std::function<bool(const ServerOptions&)> holds;
  } cases[] = {
      {{},
       [](const ServerOptions& o) {
         return o.listen == "127.0.0.1:8080" && o.store == "norrik-server.sqlite3" && o.threads == 4 &&
                o.pool == 8 && o.writeGroups == 4 && o.log == "-" && o.sqliteSync == "normal" &&
                o.addressRate == 50 && o.accountRate == 20 && o.allowOrigins.empty() &&
                o.analyticsToken.empty() && o.verifiers == 2 && !o.requireReplay &&
                o.command == ServerOptions::Command::Serve;
       }},
      {{"--listen", "[::1]:9000"}, [](const ServerOptions& o) { return o.listen == "[::1]:9000"; }},
      {{"--store", "postgresql://db/norrik"},
       [](const ServerOptions& o) { return o.store == "postgresql://db/norrik"; }},
      {{"--threads", "2"}, [](const ServerOptions& o) { return o.threads == 2; }},
      {{"--pool", "32"}, [](const ServerOptions& o) { return o.pool == 32; }},
      {{"--write-groups", "2"}, [](const ServerOptions& o) { return o.writeGroups == 2; }},
      {{"--log", "off"}, [](const ServerOptions& o) { return o.log == "off"; }},
      {{"--sqlite-sync", "full"}, [](const ServerOptions& o) { return o.sqliteSync == "full"; }},
      {{"--tls-cert", "c.pem", "--tls-key", "k.pem"},
       [](const ServerOptions& o) { return o.tlsCert == "c.pem" && o.tlsKey == "k.pem"; }},
      {{"--allow-origin", "https://a.example", "--allow-origin", "https://b.example"},
       [](const ServerOptions& o) {
         // A repeated --allow-origin adds to the list and keeps the order given, where the other
         // options hold one value.
         return o.allowOrigins == std::vector<std::string>{"https://a.example", "https://b.example"};
       }},
      {{"--analytics-token", "t0k"}, [](const ServerOptions& o) { return o.analyticsToken == "t0k"; }},
      {{"--address-rate", "0"}, [](const ServerOptions& o) { return o.addressRate == 0; }},
      {{"--account-rate", "2.5"}, [](const ServerOptions& o) { return o.accountRate == 2.5; }},
      {{"--verifiers", "6"}, [](const ServerOptions& o) { return o.verifiers == 6; }},
      {{"--require-replay"}, [](const ServerOptions& o) { return o.requireReplay; }},
      {{"--help"}, [](const ServerOptions& o) { return o.command == ServerOptions::Command::Help; }},
      {{"export-analytics", "--after", "41"},
       [](const ServerOptions& o) {
         // --after belongs to this command: CommandLineFaults expects it to be refused when it
         // stands alone.
         return o.command == ServerOptions::Command::ExportAnalytics && o.exportAfter == 41;
       }},
  };
  for (const Case& c : cases) {
    ServerOptions o;
    std::string error;
    // A failed parse ends the whole test, as the options would mean nothing then, while a wrong
    // value lets the remaining rows run. The label below guards against an empty row, where
    // args[0] does not exist.
    ASSERT_TRUE(Args(c.args, o, error)) << error;
    EXPECT_TRUE(c.holds(o)) << (c.args.empty() ? "(defaults)" : c.args[0]);
  }
}

// Each row has one reason to fail. An address needs both host and port, so 8080 and :80 are
// refused, and 99999 is above the highest port, 65535. Certificate and key are accepted as a pair
// but not singly. --store fails both with its value missing and with an empty one, and a config
// file that cannot be opened is an error instead of being passed over.
TEST(ServerOptions, CommandLineFaults) {
  const std::vector<std::vector<const char*>> faults = {
      {"--listen", "8080"},
      {"--listen", "host:99999"},
      {"--listen", ":80"},
      {"--threads", "0"},
      {"--threads", "x"},
      {"--pool", "2000"},
      {"--write-groups", "0"},
      {"--address-rate", "-1"},
      {"--account-rate", "fast"},
      {"--verifiers", "0"},
      {"--verifiers", "999"},
      {"--tls-cert", "c.pem"},
      {"--tls-key", "k.pem"},
      {"--store"},
      {"--store", ""},
      {"--bogus"},
      {"--sqlite-sync", "off"},
      {"--after", "3"},
      {"--config", "/nonexistent/server.toml"},
  };
  for (const auto& f : faults) {
    ServerOptions o;
    std::string error;
    // f[0] can be read because each row holds at least one argument.
    EXPECT_FALSE(Args(f, o, error)) << f[0];
    EXPECT_FALSE(error.empty());
  }
}

// The same check for the config file, one key or pair of keys to a row. Keys use underscores where
// the command line has hyphens, as in write_groups and --write-groups, and the origins come as one
// array instead of a repeated option.
TEST(ServerOptions, EveryConfigKey) {
  struct Case {
    const char* text;
    std::function<bool(const ServerOptions&)> holds;
  } cases[] = {
      {"[server]\nlisten = \"0.0.0.0:80\"", [](const ServerOptions& o) { return o.listen == "0.0.0.0:80"; }},
      {"[server]\nstore = \"/var/lib/norrik.sqlite3\"",
       [](const ServerOptions& o) { return o.store == "/var/lib/norrik.sqlite3"; }},
      {"[server]\nthreads = 16", [](const ServerOptions& o) { return o.threads == 16; }},
      {"[server]\npool = 4", [](const ServerOptions& o) { return o.pool == 4; }},
      {"[server]\nwrite_groups = 8", [](const ServerOptions& o) { return o.writeGroups == 8; }},
      {"[server]\nsqlite_sync = \"full\"", [](const ServerOptions& o) { return o.sqliteSync == "full"; }},
      {"[server]\nlog = \"/var/log/norrik.jsonl\"",
       [](const ServerOptions& o) { return o.log == "/var/log/norrik.jsonl"; }},
      {"[tls]\ncert = \"c.pem\"\nkey = \"k.pem\"",
       [](const ServerOptions& o) { return o.tlsCert == "c.pem" && o.tlsKey == "k.pem"; }},
      {"[cors]\nallow_origins = [\"https://a.example\"]",
       [](const ServerOptions& o) {
         return o.allowOrigins == std::vector<std::string>{"https://a.example"};
       }},
      {"[analytics]\ntoken = \"s3cret\"",
       [](const ServerOptions& o) { return o.analyticsToken == "s3cret"; }},
      {"[limits]\naddress_rate = 100", [](const ServerOptions& o) { return o.addressRate == 100; }},
      {"[limits]\naccount_rate = 0.5", [](const ServerOptions& o) { return o.accountRate == 0.5; }},
      {"[scores]\nverifiers = 8", [](const ServerOptions& o) { return o.verifiers == 8; }},
      {"[scores]\nrequire_replay = true", [](const ServerOptions& o) { return o.requireReplay; }},
  };
  for (const Case& c : cases) {
    ServerOptions o;
    std::string error;
    // The file name is just a label for messages here; the text is handed over directly and no
    // file is read.
    ASSERT_TRUE(srv::ParseServerConfig(c.text, "server.toml", o, error)) << c.text << ": " << error;
    EXPECT_TRUE(c.holds(o)) << c.text;
  }
}

// The rows cover values of the wrong type, numbers out of range, a plain value where a table
// belongs and broken TOML. The misspelt listn and [sever] show that unknown keys and tables are
// errors, so a typing slip cannot quietly leave a default in force.
TEST(ServerOptions, ConfigFaultsNameTheLine) {
  const char* faults[] = {
      "[server]\nthreads = \"four\"",
      "[server]\nthreads = 0",
      "[server]\nlisten = 8080",
      "[server]\nlistn = \"x\"",
      "[sever]\nlisten = \"x\"",
      "server = 5",
      "[cors]\nallow_origins = \"x\"",
      "[cors]\nallow_origins = [1]",
      "[limits]\naddress_rate = -2",
      "[scores]\nverifiers = 0",
      "[scores]\nrequire_replay = \"yes\"",
      "[tls]\ncert = [\"a\"]",
      "[server\n",
  };
  for (const char* f : faults) {
    ServerOptions o;
    std::string error;
    EXPECT_FALSE(srv::ParseServerConfig(f, "server.toml", o, error)) << f;
    // The message must hold the file's name and the word "line". The number itself is not
    // compared, so these checks would not notice a wrong one.
    EXPECT_NE(error.find("server.toml"), std::string::npos) << error;
    EXPECT_NE(error.find("line"), std::string::npos) << error;
  }
  ServerOptions o;
  std::string error;
  // One byte over the limit. A run of # is a valid TOML comment, so size is the one thing that can
  // get this text refused.
  EXPECT_FALSE(
      srv::ParseServerConfig(std::string(srv::kServerConfigMaxBytes + 1, '#'), "big.toml", o, error));
}

TEST(ServerOptions, TheCommandLineOverridesTheConfigFile) {
  const std::string path = testing::TempDir() + "norrik-server-options.toml";
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before Args reads it.
  std::ofstream(path)
      << "[server]\nlisten = \"127.0.0.1:9001\"\nthreads = 3\n[cors]\nallow_origins = [\"https://a\"]\n";
  ServerOptions o;
  std::string error;
  ASSERT_TRUE(Args({"--threads", "5", "--config", path.c_str(), "--allow-origin", "https://b"}, o, error))
      << error;
  EXPECT_EQ(o.listen, "127.0.0.1:9001");
  EXPECT_EQ(o.threads, 5);
  EXPECT_EQ(o.allowOrigins, std::vector<std::string>{"https://b"});
  std::remove(path.c_str());
}

TEST(ServerRequestLog, OneEscapedJsonLineWithNothingFromHeaders) {
  std::FILE* f = std::tmpfile();
  srv::RequestLog log(f);
  // The duration is passed in seconds and logged in milliseconds with three decimals: 0.0012345
  // becomes 1.234.
  log.Write("GET", "/v1/saves/{name}", 404, 0.0012345, "no_save");
  log.Write("OTHER", "unmatched", 400, 0.5, "bad\"json\n");
  // A stream that was written to must be flushed or repositioned before it is read; rewind does
  // that.
  std::rewind(f);
  char buf[512];
  std::vector<nlohmann::json> lines;
  while (std::fgets(buf, sizeof buf, f)) lines.push_back(nlohmann::json::parse(buf));
  std::fclose(f);
  // fgets stops at a newline, so a raw one in the second error text would have cut that record in
  // two, and json::parse throws on a partial record. Two parsed lines therefore show that it was
  // escaped.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["method"], "GET");
  EXPECT_EQ(lines[0]["route"], "/v1/saves/{name}");
  EXPECT_EQ(lines[0]["status"], 404);
  EXPECT_EQ(lines[0]["duration_ms"], 1.234);
  EXPECT_EQ(lines[0]["error"], "no_save");
  EXPECT_EQ(lines[1]["error"], "bad\"json\n");  // escaped: still one line, read back whole
}
}  // namespace
