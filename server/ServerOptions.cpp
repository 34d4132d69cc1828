/*
 * Fills ServerOptions from the command line and optional TOML files, and holds the help text.
 * ParseServerArgs goes over the arguments twice: the first pass hands each --config file to
 * ParseServerConfig, the second applies the other options on top. Checks on the merged settings,
 * such as the address form and the certificate pair, run at the end, whichever source the values
 * came from. Both parsers report failure with false and a message, and by then opts may already
 * hold some of the new values.
 */
#include "server/ServerOptions.h"

#include <toml++/toml.h>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

namespace srv {

namespace {
// Takes the whole text or fails: "80x" leaves p short of the end, while "+80", " 80" and an empty
// text do not parse at all. Overflow shows in ec. out may have been written even when the range
// check fails.
bool ParseInt(std::string_view s, int64_t lo, int64_t hi, int64_t& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= lo && out <= hi;
}
// Accepts forms such as 50, 0.5 and 1e3. NaN is turned down because out >= 0 is false for it, and
// infinity by the upper bound.
bool ParseRate(std::string_view s, double& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= 0 && out <= 1e6;
}
}  // namespace

bool ServerOptions::SplitListen(std::string& host, uint16_t& port) const {
  // The last colon splits, since an IPv6 host has colons of its own: "[::1]:8080" gives "[::1]"
  // and 8080. A colon at position 0 means there is no host.
  const size_t colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = listen.substr(0, colon);
  if (host.front() == '[') {
    // A lone "[" fails here; "[]" passes, becomes empty and fails at the final return.
    if (host.back() != ']') return false;
    host = host.substr(1, host.size() - 2);
  }
  int64_t p = 0;
  // Parsed as 64 bits, so 65536 is refused here rather than wrapped to 0 by the cast.
  if (!ParseInt(std::string_view(listen).substr(colon + 1), 0, 65535, p)) return false;
  port = uint16_t(p);
  return !host.empty();
}

bool ParseServerConfig(std::string_view text, const std::string& sourceName, ServerOptions& opts,
                       std::string& error) {
  if (text.size() > kServerConfigMaxBytes) {
    error = sourceName + ": larger than " + std::to_string(kServerConfigMaxBytes) + " bytes";
    return false;
  }
  toml::table t;
  try {
    t = toml::parse(text, sourceName);
  } catch (const toml::parse_error& e) {
    error = sourceName + ": " + std::string(e.description()) + " (line " +
            std::to_string(e.source().begin.line) + ")";
    return false;
  }
  // The sections and the keys each may hold. A new setting needs its name here as well as a read
  // below, or files that use it are refused as unknown.
  const std::map<std::string, std::set<std::string>> known = {
      {"server", {"listen", "store", "threads", "pool", "write_groups", "log", "sqlite_sync"}},
      {"scores", {"verifiers", "require_replay"}},
      {"tls", {"cert", "key"}},
      {"cors", {"allow_origins"}},
      {"analytics", {"token"}},
      {"limits", {"address_rate", "account_rate"}},
  };
  auto where = [&](const toml::node& n) {
    return sourceName + " (line " + std::to_string(n.source().begin.line) + ")";
  };
  // Section and key names are all checked before a value is stored, so a misspelt key stops the
  // load with opts untouched.
  for (const auto& [section, node] : t) {
    const std::string name(section.str());
    auto k = known.find(name);
    if (k == known.end()) {
      error = where(node) + ": unknown section [" + name + "]";
      return false;
    }
    if (!node.is_table()) {
      error = where(node) + ": [" + name + "] must be a table";
      return false;
    }
    for (const auto& [key, value] : *node.as_table())
      if (!k->second.count(std::string(key.str()))) {
        error = where(value) + ": unknown key " + name + "." + std::string(key.str());
        return false;
      }
  }
  auto bad = [&](const toml::node& n, const std::string& what) {
    error = where(n) + ": " + what;
    return false;
  };
  // An absent key is a success and leaves the target as it was, so a default or an earlier file's
  // value stands.
  auto str = [&](const char* path, std::string& into) {
    const toml::node* n = t.at_path(path).node();
    if (!n) return true;
    if (!n->is_string()) return bad(*n, std::string(path) + " must be a string");
    into = *n->value<std::string>();
    return true;
  };
  auto integer = [&](const char* path, int64_t lo, int64_t hi, int& into) {
    const toml::node* n = t.at_path(path).node();
    if (!n) return true;
    // Only a TOML integer counts: 4.0 and "4" become nullopt and are refused. The bounds the
    // callers pass keep the narrowing to int exact.
    const auto v = n->is_integer() ? n->value<int64_t>() : std::nullopt;
    if (!v || *v < lo || *v > hi)
      return bad(*n, std::string(path) + " must be a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
    into = int(*v);
    return true;
  };
  auto rate = [&](const char* path, double& into) {
    const toml::node* n = t.at_path(path).node();
    if (!n) return true;
    const auto v = n->is_number() ? n->value<double>() : std::nullopt;
    if (!v || *v < 0 || *v > 1e6) return bad(*n, std::string(path) + " must be a number from 0 to 1000000");
    into = *v;
    return true;
  };
  if (!str("server.listen", opts.listen) || !str("server.store", opts.store) ||
      !integer("server.threads", 1, 256, opts.threads) || !integer("server.pool", 1, 1024, opts.pool) ||
      !integer("server.write_groups", 1, 1024, opts.writeGroups) || !str("server.log", opts.log) ||
      !str("server.sqlite_sync", opts.sqliteSync) || !str("tls.cert", opts.tlsCert) ||
      !str("tls.key", opts.tlsKey) || !str("analytics.token", opts.analyticsToken) ||
      !rate("limits.address_rate", opts.addressRate) || !rate("limits.account_rate", opts.accountRate) ||
      !integer("scores.verifiers", 1, 256, opts.verifiers))
    return false;
  if (const toml::node* n = t.at_path("scores.require_replay").node()) {
    if (!n->is_boolean()) return bad(*n, "scores.require_replay must be true or false");
    opts.requireReplay = *n->value<bool>();
  }
  if (const toml::node* n = t.at_path("cors.allow_origins").node()) {
    if (!n->is_array()) return bad(*n, "cors.allow_origins must be an array of strings");
    // The file's list replaces what was there rather than adding to it; an empty array leaves no
    // origins.
    opts.allowOrigins.clear();
    for (const toml::node& o : *n->as_array()) {
      if (!o.is_string()) return bad(o, "cors.allow_origins must be an array of strings");
      opts.allowOrigins.push_back(*o.value<std::string>());
    }
  }
  return true;
}

bool ParseServerArgs(int argc, const char* const* argv, ServerOptions& opts, std::string& error) {
  std::vector<std::string> args(argv + 1, argv + argc);
  size_t i = 0;
  // The command is recognised only as the first argument; in an option's place later on it is an
  // unknown option.
  if (!args.empty() && args[0] == "export-analytics") {
    opts.command = ServerOptions::Command::ExportAnalytics;
    i = 1;
  }
  // The config file first, so the command line overrides what it says.
  for (size_t k = i; k < args.size(); ++k)
    if (args[k] == "--config") {
      // Several files are applied in the order given, a later one overriding the keys it repeats.
      if (k + 1 >= args.size()) {
        error = "--config needs a file";
        return false;
      }
      std::ifstream in(args[k + 1], std::ios::binary);
      if (!in) {
        error = "cannot read the config file " + args[k + 1];
        return false;
      }
      // Has room for one byte over the limit: a file that is too big fills it and fails the size
      // check in ParseServerConfig, instead of being cut short and parsed.
      std::string text(kServerConfigMaxBytes + 1, '\0');
      in.read(text.data(), std::streamsize(text.size()));
      text.resize(size_t(in.gcount()));
      if (!ParseServerConfig(text, args[k + 1], opts, error)) return false;
    }
  bool originsFromArgs = false;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Returns before the checks at the end, so help does not need complete settings. A bad config
    // file has already failed in the first pass.
    if (a == "--help" || a == "-h") {
      opts.command = ServerOptions::Command::Help;
      return true;
    }
    // Takes the next argument, whatever it looks like, and moves i onto it so that the loop does
    // not read it as an option.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    std::string v;
    int64_t n = 0;
    if (a == "--config") {
      // The first pass has applied the file and made sure its name is there, so it is only stepped
      // over.
      ++i;
    } else if (a == "--listen") {
      if (!value(opts.listen)) return false;
    } else if (a == "--store") {
      if (!value(opts.store)) return false;
    } else if (a == "--log") {
      if (!value(opts.log)) return false;
    } else if (a == "--sqlite-sync") {
      if (!value(opts.sqliteSync)) return false;
    } else if (a == "--tls-cert") {
      if (!value(opts.tlsCert)) return false;
    } else if (a == "--tls-key") {
      if (!value(opts.tlsKey)) return false;
    } else if (a == "--analytics-token") {
      if (!value(opts.analyticsToken)) return false;
    } else if (a == "--allow-origin") {
      if (!value(v)) return false;
      // The first --allow-origin drops the config file's origins and later ones add: A in the file
      // with B and C as arguments leaves B and C.
      if (!originsFromArgs) opts.allowOrigins.clear();
      originsFromArgs = true;
      opts.allowOrigins.push_back(v);
    } else if (a == "--threads" || a == "--pool" || a == "--write-groups" || a == "--verifiers") {
      if (!value(v)) return false;
      // These bounds repeat the config file's for the same settings; change both together.
      const int64_t most = a == "--pool" || a == "--write-groups" ? 1024 : 256;
      if (!ParseInt(v, 1, most, n)) {
        error = a + " must be a whole number from 1 to " + std::to_string(most);
        return false;
      }
      (a == "--threads"        ? opts.threads
       : a == "--pool"         ? opts.pool
       : a == "--write-groups" ? opts.writeGroups
                               : opts.verifiers) = int(n);
    } else if (a == "--require-replay") {
      opts.requireReplay = true;
    } else if (a == "--address-rate" || a == "--account-rate") {
      if (!value(v)) return false;
      if (!ParseRate(v, a == "--address-rate" ? opts.addressRate : opts.accountRate)) {
        error = a + " must be a number from 0 to 1000000";
        return false;
      }
    } else if (a == "--after" && opts.command == ServerOptions::Command::ExportAnalytics) {
      // Reached only when export-analytics came first; otherwise --after falls through to the
      // unknown option error.
      if (!value(v)) return false;
      if (!ParseInt(v, 0, INT64_MAX, opts.exportAfter)) {
        error = "--after must be a whole number";
        return false;
      }
    } else {
      error = "unknown option " + a + " (see --help)";
      return false;
    }
  }
  std::string host;
  uint16_t port = 0;
  // Only the form matters here, so the host and port are thrown away.
  if (!opts.SplitListen(host, port)) {
    error = "--listen must be HOST:PORT, e.g. 127.0.0.1:8080";
    return false;
  }
  // Unequal emptiness means one was given without the other; the two may come from different
  // sources.
  if (opts.tlsCert.empty() != opts.tlsKey.empty()) {
    error = "--tls-cert and --tls-key go together";
    return false;
  }
  if (opts.sqliteSync != "normal" && opts.sqliteSync != "full") {
    error = "--sqlite-sync (server.sqlite_sync) is normal or full";
    return false;
  }
  if (opts.store.empty()) {
    error = "--store needs a file or a postgresql:// address";
    return false;
  }
  return true;
}

// A raw string, kept exactly as typed. A closing parenthesis directly before a double quote inside
// the text would end it early.
std::string ServerHelp() {
  return R"(norrik-server: accounts, saved games, achievements, leaderboards, the time service and the analytics collector

usage: norrik-server [OPTIONS]
       norrik-server export-analytics [--store FILE_OR_URL] [--config FILE] [--after ID]

  --listen HOST:PORT      where to serve (default 127.0.0.1:8080; port 0 takes any free port)
  --store FILE_OR_URL     a SQLite file (default norrik-server.sqlite3), or postgresql://... for PostgreSQL
  --config FILE           a TOML file with the same settings; the command line overrides it
  --threads N             threads serving connections (default 4)
  --pool N                PostgreSQL connections (default 8)
  --write-groups N        PostgreSQL: single-statement writes committed at once (default 4); writes that
                          arrive while all are busy wait and commit together, in one transaction
  --sqlite-sync MODE      normal (default): an answered write survives a kill of the server; full: a power
                          cut too, at one disk flush a write
  --tls-cert FILE         serve HTTPS with this PEM certificate chain (with --tls-key)
  --tls-key FILE          the certificate's PEM private key
  --allow-origin ORIGIN   answer browsers from this origin (CORS); repeat for more, * for any
  --analytics-token TOKEN the bearer token the game's analytics uploader sends
  --address-rate N        requests a second allowed from one address (default 50; 0 no limit)
  --account-rate N        requests a second allowed for one account (default 20; 0 no limit)
  --verifiers N           threads playing the replays posted with scores (default 2)
  --require-replay        refuse a score posted without its replay (default: kept, unverified)
  --log -|off|FILE        one JSON line a request: standard output (default), nothing, or a file
  --help                  this text

export-analytics writes the stored analytics events as JSON lines to standard output, oldest first;
--after ID starts after the event of that id (each line carries its "id").
)";
}

}  // namespace srv
