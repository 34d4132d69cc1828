// A local web time service for development and tests: answers GET /UnixTime/tounix?date=now with the
// current Unix time in seconds as a JSON string ("1767052800"), as the game's time service does.
//   time_server [--host 127.0.0.1] [--port 8080] [--offset-days N] [--unquoted]
// --offset-days moves the answered time by whole days, to see the shop's deals change without waiting.
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  CLI::App cli{"norrik local time service"};
  std::string host = "127.0.0.1";
  int port = 8080;
  long offsetDays = 0;
  bool unquoted = false;
  cli.add_option("--host", host, "Address to listen on");
  cli.add_option("--port", port, "Port to listen on")->check(CLI::Range(1, 65535));
  cli.add_option("--offset-days", offsetDays, "Whole days added to the answered time");
  cli.add_flag("--unquoted", unquoted, "Answer a bare number instead of a JSON string");
  CLI11_PARSE(cli, argc, argv);

  httplib::Server server;
  server.set_tcp_nodelay(true);  // answers go out at once, not after the client's delayed acknowledgement
  server.Get("/UnixTime/tounix", [&](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("date") != "now") {
      res.status = 400;
      res.set_content("\"date=now expected\"", "application/json");
      return;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now).count() + offsetDays * 86400LL;
    const std::string number = std::to_string(seconds);
    res.set_content(unquoted ? number : "\"" + number + "\"", "application/json");
  });
  std::printf("time_server: http://%s:%d/UnixTime/tounix?date=now\n", host.c_str(), port);
  std::fflush(stdout);
  if (!server.listen(host, port)) {
    std::fprintf(stderr, "time_server: cannot listen on %s:%d\n", host.c_str(), port);
    return 1;
  }
  return 0;
}
