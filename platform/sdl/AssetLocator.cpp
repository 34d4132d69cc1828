/*
 * Builds asset paths from a root that is worked out on the first call and kept until the program
 * ends, so a folder created later is not noticed.
 */
#include "platform/sdl/AssetLocator.h"

#include <filesystem>
#include <system_error>

namespace plat {

const std::string& AssetLocator::Root() {
  static const std::string root = [] {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      auto dir = exe.parent_path() / "assets";
      if (std::filesystem::is_directory(dir, ec)) return dir.string();
    }
    return std::string("./assets");
  }();
  return root;
}

std::string AssetLocator::Resolve(const std::string& relative) {
  return Root() + "/" + relative;
}

}  // namespace plat
