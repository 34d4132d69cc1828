#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/api/Api.h"
#include "server/http/RequestLog.h"

namespace srv {

// HTTP/1.1 (and HTTPS with a certificate and key) over Boost.Beast: one coroutine a connection, all of them
// on a few threads, so thousands of idle keep-alive connections cost memory, not threads.
class HttpServer {
 public:
  struct Config {
    std::string host = "127.0.0.1";
    uint16_t port = 8080;  // 0: any free port (tests)
    int threads = 4;
    std::string tlsCert, tlsKey;  // both or neither
  };
  HttpServer(Config config, Api& api, RequestLog& log);
  ~HttpServer();
  // Binds and starts serving on the threads; returns the port. Throws std::runtime_error when it cannot bind
  // or the certificate does not load.
  uint16_t Start();
  void Stop();
  // Blocks until SIGINT or SIGTERM, then stops.
  void RunUntilSignalled();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace srv
