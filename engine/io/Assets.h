#pragma once
#include <string>

namespace eng {

// The runtime assets folder: "<folder of the executable>/assets" when it exists, else "./assets".
const std::string& AssetRoot();
// AssetRoot() + "/" + relative, e.g. AssetPath("Audio/coin.wav").
std::string AssetPath(const std::string& relative);

}  // namespace eng
