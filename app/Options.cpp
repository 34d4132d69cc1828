#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <toml++/toml.h>

namespace app {

namespace {
// Config values fill only what the command line left at its default.
bool ApplyConfig(const std::string& path, Options& o, CLI::App& cli) {
  toml::table t;
  try {
    t = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    std::cerr << "norrik: config " << path << ": " << e.description() << " (line " << e.source().begin.line
              << ")\n";
    return false;
  }
  auto unset = [&](const char* opt) { return cli.count(opt) == 0; };
  if (unset("--data-dir"))
    if (auto v = t["data"]["dir"].value<std::string>()) o.dataDir = *v;
  if (unset("--seed"))
    if (auto v = t["game"]["seed"].value<int64_t>()) {
      o.seed = uint32_t(*v);
      o.seedGiven = true;
    }
  if (unset("--size")) {
    if (auto v = t["window"]["width"].value<int64_t>()) o.width = int(*v);
    if (auto v = t["window"]["height"].value<int64_t>()) o.height = int(*v);
  }
  if (unset("--fullscreen"))
    if (auto v = t["window"]["fullscreen"].value<bool>()) o.fullscreen = *v;
  if (auto v = t["audio"]["master_volume"].value<double>()) o.masterVolume = float(*v);
  if (auto v = t["ads"]["fill"].value<std::string>()) o.adFill = *v;
  if (auto v = t["ads"]["duration"].value<double>()) o.adDuration = *v;
  if (auto v = t["ads"]["order"].value<std::string>()) o.adOrder = *v;
  if (auto v = t["analytics"]["endpoint"].value<std::string>()) o.analyticsEndpoint = *v;
  if (auto v = t["analytics"]["token"].value<std::string>()) o.analyticsToken = *v;
  if (o.adFill != "loaded" && o.adFill != "no_fill" && o.adFill != "fail_to_show") {
    std::cerr << "norrik: config " << path << ": [ads] fill must be \"loaded\", \"no_fill\" or \"fail_to_show\"\n";
    return false;
  }
  if (o.adOrder != "android" && o.adOrder != "ios") {
    std::cerr << "norrik: config " << path << ": [ads] order must be \"android\" or \"ios\"\n";
    return false;
  }
  if (!(o.adDuration >= 0.0 && o.adDuration <= 600.0)) {
    std::cerr << "norrik: config " << path << ": [ads] duration must be 0 to 600 seconds\n";
    return false;
  }
  return true;
}
}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  CLI::App cli{"norrik — an endless runner"};
  std::string size;
  cli.add_flag("--headless", o.headless, "Run without a window, stepping fixed 1/60 s frames");
  cli.add_option("--script", o.script, "Run a driver script (FILE, or - for standard input)");
  cli.add_flag("--autoplay", o.autoplay, "Let the built-in player play");
  cli.add_option("--seconds", o.seconds, "Autoplay length in seconds of game frames")->check(CLI::PositiveNumber);
  cli.add_option("--screenshot", o.screenshot, "Render offscreen and write the last frame to FILE.png");
  cli.add_option("--size", size, "Window or screenshot size, WxH (default 540x960)");
  cli.add_flag("--fullscreen", o.fullscreen, "Start fullscreen (F11 toggles)");
  auto* seedOpt = cli.add_option("--seed", o.seed, "Seed of the game's random generator");
  cli.add_option("--data-dir", o.dataDir, "Folder of the stored preferences");
  cli.add_option("--config", o.config, "A TOML config file")->check(CLI::ExistingFile);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  o.seedGiven = seedOpt->count() > 0;
  if (!size.empty()) {
    int w = 0, h = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192) {
      std::cerr << "norrik: --size wants WxH, e.g. 540x960\n";
      return 2;
    }
    o.width = w;
    o.height = h;
  }
  if (!o.config.empty() && !ApplyConfig(o.config, o, cli)) return 2;
  if (!o.script.empty() && o.autoplay) {
    std::cerr << "norrik: --script and --autoplay cannot be combined\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace app
