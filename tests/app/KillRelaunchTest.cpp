#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/desktop/SqliteStore.h"
#include "tests/support/BuildPaths.h"

namespace {

namespace fs = std::filesystem;

struct Progress {
  int coins = 0;
  int gems = 0;
  float best = 0.0f;
};

Progress Read(const std::string& dir) {
  auto store = plat::SqliteStore::Open(dir, nullptr);
  if (!store) return {-1, -1, -1.0f};
  return {store->GetInt("coin"), store->GetInt("gem"), store->GetFloat("metric")};
}

// Starts the game playing by itself on `dir`, its output discarded.
pid_t Launch(const std::string& dir, int seed) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    const std::string seedText = std::to_string(seed);
    execl(buildpaths::NorrikBinary(), buildpaths::NorrikBinary(), "--headless", "--autoplay", "--seconds",
          "3000", "--seed", seedText.c_str(), "--data-dir", dir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The game killed at random moments of play, again and again, and relaunched: the stored best distance,
// gems and coins never go back, and the file is never taken for corrupt.
TEST(KillRelaunchTest, StoredProgressNeverGoesBack) {
  std::string dir = (fs::temp_directory_path() / "norrik-kill-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  // NORRIK_KILL_SEED=N replays the kill moments of an earlier run; the seed used is always printed.
  const char* given = std::getenv("NORRIK_KILL_SEED");
  const unsigned seed = given && *given ? unsigned(std::strtoul(given, nullptr, 10)) : std::random_device{}();
  std::printf("kill-relaunch seed %u (NORRIK_KILL_SEED=%u replays it)\n", seed, seed);
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Kills fall anywhere from start-up into the run; until a launch has got somewhere (a slow or busy
  // machine, a sanitizer build) the launches are given longer.
  int longestMs = 500;

  constexpr int kKills = 24;
  Progress last;
  for (int kill = 0; kill < kKills; ++kill) {
    pid_t pid = Launch(dir, kill + 1);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(80, longestMs)(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "launch " << kill << " ended by itself";

    const Progress now = Read(dir);
    ASSERT_GE(now.coins, last.coins) << "after kill " << kill;
    ASSERT_GE(now.gems, last.gems) << "after kill " << kill;
    ASSERT_GE(now.best, last.best) << "after kill " << kill;
    last = now;
    // Both checked below: a launch that has a best distance but no gem yet has not got far enough.
    if (now.gems == 0 || now.best <= 0.0f) longestMs = std::min(longestMs * 2, 8000);
  }
  // The runs got somewhere, so the checks above had something to lose.
  EXPECT_GT(last.gems, 0);
  EXPECT_GT(last.best, 0.0f);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
  fs::remove_all(dir);
}

}  // namespace
