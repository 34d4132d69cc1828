#pragma once
#include <string>

namespace plat {

// Finds the runtime assets folder: beside the executable first, so the game runs from any working directory.
class AssetLocator {
 public:
  // "<dir of /proc/self/exe>/assets" when it exists, else "./assets". Resolved once.
  static const std::string& Root();
  // Root() + "/" + relative.
  static std::string Resolve(const std::string& relative);
};

}  // namespace plat
