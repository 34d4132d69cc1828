#!/usr/bin/env bash
# Serves the web build (build-web/, made by scripts/build-web.sh) on 127.0.0.1 for a browser:
#   bash scripts/serve-web.sh [PORT]   (default 8000), then open http://127.0.0.1:PORT/
# Each file goes out pre-compressed (FILE.br or FILE.gz beside it, made by the build) with its
# Content-Encoding when the browser takes it; a static host must do the same (README, "In the browser").
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8000}"
dir="${NORRIK_WEB_DIR:-build-web}"
if [ ! -f "$dir/index.html" ] || [ ! -f "$dir/norrik.wasm" ]; then
  echo "serve-web: no web build in $dir; run scripts/build-web.sh first" >&2
  exit 1
fi
exec node web/serve.mjs "$dir" "$port"
