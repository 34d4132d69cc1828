#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test norrik.
# Idempotent and non-interactive; run as root (or through sudo) on Debian 12.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0 mesa-utils-bin
  libglm-dev nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev libstb-dev
  libtomlplusplus-dev libcli11-dev fonts-dejavu-core
  libboost-dev libpq-dev openssl
  googletest libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libssl-dev
  ca-certificates
  clang clang-format libclang-rt-14-dev libfuzzer-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
