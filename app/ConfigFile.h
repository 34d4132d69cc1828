#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The values a TOML config file may set; each is checked for its type and range when the file is read.
struct ConfigFile {
  std::optional<std::string> dataDir;         // [data] dir
  std::optional<uint32_t> seed;               // [game] seed
  std::optional<int> width, height;           // [window] width, height: pixels
  std::optional<bool> fullscreen;             // [window] fullscreen
  std::optional<float> masterVolume;          // [audio] master_volume: 0 to 1
  std::optional<std::string> timeServiceUrl;  // [time_service] url: base address of the web time service
  std::optional<float> renderScale;  // [render] scale: 0.5 to 1, the fraction of the window the 3D pass fills
  std::optional<bool> renderScaleAuto;           // [render] scale = "auto": the window follows its frame cost
  std::optional<std::string> adFill;             // [ads] fill: "loaded" | "no_fill" | "fail_to_show"
  std::optional<double> adDuration;              // [ads] duration: seconds of video, 0 to 600
  std::optional<std::string> adOrder;            // [ads] order: "android" | "ios"
  std::optional<std::string> analyticsEndpoint;  // [analytics] endpoint: https URL of the event collector
  std::optional<std::string> analyticsToken;     // [analytics] token: the project token, never logged
  std::optional<std::string> signIn;             // [game_services] sign_in: "succeed", "fail" or "never"
  std::optional<std::string> cloudFolder;        // [game_services] folder: where saved games are kept
  std::optional<std::string>
      gameServicesUrl;  // [game_services] url: the game's server, https (http to this machine)

  // Sections and keys the file held that none of the above knows (a typo), each with its line and the
  // nearest known name; the values are left alone and the game starts.
  std::vector<std::string> warnings;

  // Every key the file may set, as "section.key"; a key added above is added here.
  static constexpr std::string_view kKeys[] = {"data.dir",
                                               "game.seed",
                                               "window.width",
                                               "window.height",
                                               "window.fullscreen",
                                               "audio.master_volume",
                                               "time_service.url",
                                               "render.scale",
                                               "game_services.sign_in",
                                               "game_services.folder",
                                               "game_services.url",
                                               "ads.fill",
                                               "ads.duration",
                                               "ads.order",
                                               "analytics.endpoint",
                                               "analytics.token"};

  // Files above these are refused before the TOML parser sees them: a config is a few lines, and
  // the parser recurses once per nesting level.
  static constexpr size_t kMaxBytes = 64 * 1024;
  static constexpr int kMaxNesting = 32;
};

// Reads `text`; false with `error` set (naming `sourceName` and the line) on a size, nesting, syntax,
// type or range fault. Sections and keys it does not know are left alone and listed in `out.warnings`.
bool ParseConfig(std::string_view text, const std::string& sourceName, ConfigFile& out, std::string& error);
// Reads the file at `path` (at most kMaxBytes) and parses it as above.
bool ReadConfigFile(const std::string& path, ConfigFile& out, std::string& error);

// The known name nearest to `name` by edit distance (the first of equals); empty when `known` is.
std::string_view NearestName(std::string_view name, const std::vector<std::string_view>& known);

}  // namespace app
