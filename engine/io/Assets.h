#pragma once
#include <filesystem>
#include <string>

namespace eng {

// The runtime assets folder, the first that exists of: "<folder of the executable>/assets" (a build folder),
// "<folder of the executable>/../share/norrik" (an installed copy), "./assets".
const std::string& AssetRoot();
// The same search for an executable in exeDir; AssetRoot() is FindAssetRoot of the running binary's folder.
std::string FindAssetRoot(const std::filesystem::path& exeDir);
// AssetRoot() + "/" + relative, e.g. AssetPath("Audio/coin.wav").
std::string AssetPath(const std::string& relative);

}  // namespace eng
