#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/ConfigFile.h"

namespace app {

namespace {
// Config values fill only what the command line left at its default.
void ApplyConfig(const ConfigFile& f, Options& o, CLI::App& cli) {
  auto unset = [&](const char* opt) { return cli.count(opt) == 0; };
  if (unset("--data-dir") && f.dataDir) o.dataDir = *f.dataDir;
  if (unset("--seed") && f.seed) {
    o.seed = *f.seed;
    o.seedGiven = true;
  }
  if (unset("--size")) {
    if (f.width) o.width = *f.width;
    if (f.height) o.height = *f.height;
  }
  if (unset("--fullscreen") && f.fullscreen) o.fullscreen = *f.fullscreen;
  if (f.masterVolume) o.masterVolume = *f.masterVolume;
  if (f.timeServiceUrl) o.timeServiceUrl = *f.timeServiceUrl;
  if (f.renderScale) o.renderScale = *f.renderScale;
  if (f.renderScaleAuto) o.renderScaleAuto = *f.renderScaleAuto;
  if (f.adFill) o.adFill = *f.adFill;
  if (f.adDuration) o.adDuration = *f.adDuration;
  if (f.adOrder) o.adOrder = *f.adOrder;
  if (f.analyticsEndpoint) o.analyticsEndpoint = *f.analyticsEndpoint;
  if (f.analyticsToken) o.analyticsToken = *f.analyticsToken;
  if (f.signIn) o.signIn = *f.signIn;
  if (f.cloudFolder) o.cloudFolder = *f.cloudFolder;
  if (f.gameServicesUrl) o.gameServicesUrl = *f.gameServicesUrl;
}

// A finite number of seconds in (0, kMaxSeconds]: NaN, infinities and values a frame count cannot hold
// would hang or skip the run.
std::string CheckSeconds(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const double s = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || errno != 0 || !std::isfinite(s) || s <= 0 ||
      s > kMaxSeconds)
    return "must be a number of seconds above 0 and at most 86400, not '" + text + "'";
  return {};
}

// A script is standard input ("-") or a file to read; a folder, or nothing at the path, is a usage fault
// found before anything starts. Pipes and devices are read as they come (`--script <(...)`).
std::string CheckScript(const std::string& path) {
  if (path == "-") return {};
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (path.empty() || ec || !std::filesystem::exists(status)) return "no script file at '" + path + "'";
  if (std::filesystem::is_directory(status)) return "'" + path + "' is a folder, not a script file";
  return {};
}

// A path option given an empty value would silently mean its default (for --data-dir, the player's own saves).
std::string CheckNotEmpty(const std::string& text) {
  return text.empty() ? "wants a path, not an empty value" : std::string();
}
}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  CLI::App cli{"norrik — an endless runner"};
  std::string size;
  cli.add_flag("--headless", o.headless, "Run without a window, stepping fixed 1/60 s frames");
  cli.add_option("--script", o.script, "Run a driver script (FILE, or - for standard input)")
      ->check(CLI::Validator(CheckScript, "FILE"));
  cli.add_flag("--autoplay", o.autoplay, "Let the built-in player play");
  cli.add_option("--seconds", o.seconds, "Autoplay length in seconds of game frames (above 0, at most 86400)")
      ->check(CLI::Validator(CheckSeconds, "SECONDS"));
  cli.add_option("--screenshot", o.screenshot, "Render offscreen and write the last frame to FILE.png")
      ->check(CLI::Validator(CheckNotEmpty, "FILE.png"));
  cli.add_option("--size", size, "Window or screenshot size, WxH (default 540x960)");
  cli.add_flag("--fullscreen", o.fullscreen, "Start fullscreen (F11 toggles)");
  auto* seedOpt = cli.add_option("--seed", o.seed, "Seed of the game's random generator");
  cli.add_option("--data-dir", o.dataDir, "Folder of the stored preferences")
      ->check(CLI::Validator(CheckNotEmpty, "DIR"));
  cli.add_option("--fps", o.fps, "Frame-rate cap of the window (default: the display's refresh rate)")
      ->check(CLI::Range(1, 1000));
  cli.add_option("--config", o.config, "A TOML config file")->check(CLI::ExistingFile);
  cli.add_option(
      "--replay", o.replay,
      "Play a replay back in the window, or with --headless print the digest it reaches (exit 0 when it "
      "matches the file's)");
  cli.add_flag("--verbose", o.verbose, "Also print the log's debug lines");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help is a success; every other fault is a usage error, with the one status the driver uses too.
    return cli.exit(e) == 0 ? 0 : 2;
  }
  o.seedGiven = seedOpt->count() > 0;
  if (!size.empty()) {
    // strtol, not sscanf: an overlong number is an error here, not undefined behaviour.
    errno = 0;
    char* x = nullptr;
    char* end = nullptr;
    const long w = std::strtol(size.c_str(), &x, 10);
    const long h = *x == 'x' ? std::strtol(x + 1, &end, 10) : 0;
    if (errno != 0 || !end || *end != '\0' || w < kMinWindowSide || h < kMinWindowSide ||
        w > kMaxWindowSide || h > kMaxWindowSide) {
      std::cerr << "norrik: --size wants WxH, each from 16 to 8192, e.g. 540x960\n";
      return 2;
    }
    o.width = int(w);
    o.height = int(h);
  }
  if (!o.config.empty()) {
    ConfigFile file;
    std::string error;
    if (!ReadConfigFile(o.config, file, error)) {
      std::cerr << "norrik: config " << error << "\n";
      return 2;
    }
    for (const std::string& warning : file.warnings) std::cerr << "norrik: config " << warning << "\n";
    ApplyConfig(file, o, cli);
  }
  if (!o.replay.empty() && (o.autoplay || !o.script.empty())) {
    std::cerr << "norrik: --replay cannot be combined with --autoplay or --script\n";
    return 2;
  }
  if (!o.script.empty() && o.autoplay) {
    std::cerr << "norrik: --script and --autoplay cannot be combined\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace app
