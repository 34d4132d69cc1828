#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace app {

// What the command line and the optional config file ask of one launch.
struct Options {
  bool headless = false;
  std::string script;  // file, or "-" for standard input
  bool autoplay = false;
  float seconds = 60.0f;          // autoplay length, seconds of game frames
  std::string screenshot;         // PNG path
  int width = 540, height = 960;  // window or screenshot size
  bool fullscreen = false;
  uint32_t seed = 0;  // 0: from the clock
  bool seedGiven = false;
  std::string dataDir;  // empty: the XDG data folder
  std::string config;
  float masterVolume = 1.0f;
  std::string adFill = "loaded";    // [ads] fill: "loaded" | "no_fill" | "fail_to_show"
  double adDuration = 5.0;          // [ads] duration, seconds of video
  std::string adOrder = "android";  // [ads] order: "android" | "ios"
  std::string analyticsEndpoint;    // [analytics] endpoint
  std::string analyticsToken;       // [analytics] token
  std::string timeServiceUrl;       // [time_service] url: base URL of the web time service
  float renderScale = 1.0f;         // fraction of the window the 3D pass is drawn at, 0.5 to 1
  bool renderScaleAuto = false;     // the window follows its frame cost instead
  int fps = 0;  // --fps: the window loop's frame-rate cap; 0: the display's refresh rate when vsync is off
  std::string signIn = "succeed";  // [game_services] sign_in: "succeed", "fail" or "never"
  std::string cloudFolder;         // [game_services] folder; empty: "cloud" in the data folder
  std::string replay;              // --replay: a replay file to play back (the window) or verify (--headless)
  bool verbose = false;            // --verbose: the log's debug lines on standard error too
  std::string gameServicesUrl;     // [game_services] url; empty: the local services
};

constexpr int kMinWindowSide = 16, kMaxWindowSide = 8192;  // pixels, for --size and the config file
constexpr double kMaxSeconds = 86400.0;                    // --seconds: at most a day of play

// Parses argv (and the config file it names). Returns an exit code to stop with (0 after --help, 2 on any
// usage or config fault, with a message on stderr), or nothing to go on.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

}  // namespace app
