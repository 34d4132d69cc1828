#!/usr/bin/env bash
# Builds the game for the browser into build-web/: index.html (our own page), norrik.js, norrik.wasm and
# norrik.data (the packed assets). Installs Debian's emscripten and fonttools (which cuts the fonts down to
# the game's glyphs) when they are missing; needs nothing from the network beyond that (no emscripten
# ports). Serve the folder with scripts/serve-web.sh.
#   bash scripts/build-web.sh [extra cmake arguments, e.g. -DNORRIK_WERROR=ON]
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
if ! command -v em++ >/dev/null 2>&1 || ! command -v emcmake >/dev/null 2>&1; then need+=(emscripten); fi
command -v pyftsubset >/dev/null 2>&1 || need+=(fonttools)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "build-web: installing ${need[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
# What Debian's emscripten needs to find its own tools.
export EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs

emcmake cmake -S web -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build-web -j"${NORRIK_WEB_JOBS:-$(nproc)}"
ls -l build-web/index.html build-web/norrik.js build-web/norrik.wasm build-web/norrik.data
