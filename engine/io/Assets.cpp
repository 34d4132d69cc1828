/*
 * Finds the folder that runtime assets are read from, once per process, and builds file paths
 * under it.
 */
#include "engine/io/Assets.h"

#include <system_error>

#ifndef NORRIK_INSTALL_DATADIR
#define NORRIK_INSTALL_DATADIR "share/norrik"
#endif
#ifndef NORRIK_INSTALL_BINDIR
#define NORRIK_INSTALL_BINDIR "bin"
#endif

namespace eng {

std::string FindAssetRoot(const std::filesystem::path& exeDir) {
  std::error_code ec;
  const auto beside = exeDir / "assets";
  if (std::filesystem::is_directory(beside, ec)) return beside.string();
  // An installed binary sits in <prefix>/bin; its assets in <prefix>/share/norrik.
  const std::filesystem::path bindir(NORRIK_INSTALL_BINDIR);
  std::filesystem::path prefix = exeDir;
  // Climbs one folder for each component of the bin path, so a nested one works too: with "bin",
  // /usr/bin gives /usr.
  for (auto it = bindir.begin(); it != bindir.end(); ++it) prefix = prefix.parent_path();
  const auto installed = (prefix / NORRIK_INSTALL_DATADIR).lexically_normal();
  if (std::filesystem::is_directory(installed, ec)) return installed.string();
  return std::string("./assets");
}

const std::string& AssetRoot() {
  // Worked out on the first call and kept, so folders that appear later are not noticed.
  static const std::string root = [] {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link there is no executable folder to search from.
    return ec ? std::string("./assets") : FindAssetRoot(exe.parent_path());
  }();
  return root;
}

std::string AssetPath(const std::string& relative) {
  return AssetRoot() + "/" + relative;
}

}  // namespace eng
