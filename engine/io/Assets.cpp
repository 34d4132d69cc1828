#include "engine/io/Assets.h"

#include <filesystem>
#include <system_error>

namespace eng {

const std::string& AssetRoot() {
  static const std::string root = [] {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      const auto dir = exe.parent_path() / "assets";
      if (std::filesystem::is_directory(dir, ec)) return dir.string();
    }
    return std::string("./assets");
  }();
  return root;
}

std::string AssetPath(const std::string& relative) { return AssetRoot() + "/" + relative; }

}  // namespace eng
