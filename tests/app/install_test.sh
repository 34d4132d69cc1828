#!/usr/bin/env bash
# Installs the build under a temporary prefix and starts the installed copy away from the build folder:
# it must find its sounds and fonts in <prefix>/share/norrik and ship its desktop entry and icon.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/norrik share/norrik/Audio/coin.ogg share/norrik/Fonts/DejaVuSans.ttf \
         share/applications/norrik.desktop share/icons/hicolor/256x256/apps/norrik.png; do
  [ -e "$prefix/$f" ] || { echo "install: $f missing"; exit 1; }
done
for f in LICENSE README.md; do
  [ -s "$prefix/share/doc/norrik/$f" ] || { echo "install: share/doc/norrik/$f missing"; exit 1; }
done
if readelf -S "$prefix/bin/norrik" | grep -qE '\.debug_info|\.symtab'; then
  echo "install: bin/norrik is not stripped"; exit 1
fi
cd "$prefix"
out="$("$prefix/bin/norrik" --headless --seconds 0.2 --data-dir "$prefix/data" --screenshot "$prefix/shot.png" 2>&1)"
if grep -qi "missing" <<<"$out"; then
  echo "$out"
  exit 1
fi
[ -s "$prefix/shot.png" ] || { echo "installed copy wrote no screenshot"; exit 1; }
echo "installed copy found its assets"
