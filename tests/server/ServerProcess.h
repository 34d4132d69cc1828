#pragma once
// norrik-server as its own process, on a free port, for the tests that restart or kill it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/BuildPaths.h"

namespace srvtest {

class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 2);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      close(out[0]);
      std::vector<char*> argv;
      static std::string binary = buildpaths::ServerBinary();
      argv.push_back(binary.data());
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    // The first line names the port: "norrik-server: listening on http://127.0.0.1:PORT (...)".
    std::string line;
    char c;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until && read(out[0], &c, 1) == 1) {
      if (c != '\n') {
        line += c;
        continue;
      }
      const size_t at = line.find("listening on ");
      if (at != std::string::npos) {
        const size_t colon = line.find(':', line.find("//", at) + 2);
        port_ = uint16_t(std::stoi(line.substr(colon + 1)));
        break;
      }
      startError_ += line + "\n";
      line.clear();
    }
    stderr_ = out[0];
  }
  ~ServerProcess() {
    Kill(SIGTERM);
    if (stderr_ >= 0) close(stderr_);
  }
  uint16_t port() const { return port_; }
  const std::string& startError() const { return startError_; }
  // Sends sig and waits for the process to end; returns its wait status.
  int Kill(int sig) {
    if (pid_ <= 0) return -1;
    kill(pid_, sig);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int stderr_ = -1;
  uint16_t port_ = 0;
  std::string startError_;
};

}  // namespace srvtest
