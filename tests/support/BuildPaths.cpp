/*
 * Hands out the paths that the build passes in as macros.
 */
#include "tests/support/BuildPaths.h"

namespace buildpaths {

const char* NorrikBinary() {
  return NORRIK_BINARY;
}
const char* ServerBinary() {
  return NORRIK_SERVER_BINARY;
}
const char* SourceDir() {
  return NORRIK_SOURCE_DIR;
}

}  // namespace buildpaths
