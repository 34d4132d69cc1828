#include "platform/desktop/DataDir.h"

#include <cstdlib>

namespace plat {

namespace {

// Unset and empty count as absent; relative paths are ignored, since they would move with the working folder.
const char* AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : nullptr;
}

}  // namespace

std::string DefaultDataDir() {
  if (const char* xdg = AbsoluteEnv("XDG_DATA_HOME")) return std::string(xdg) + "/norrik";
  if (const char* home = AbsoluteEnv("HOME")) return std::string(home) + "/.local/share/norrik";
  return "./norrik-data";
}

}  // namespace plat
