#!/usr/bin/env bash
# Formats every C++ file the repository tracks with the project's .clang-format, in place.
# With --check, changes nothing and lists the files that differ (exit 1 when any does).
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-}"
# Files that hold JavaScript in EM_JS blocks are left alone: clang-format would split its operators.
mapfile -t files < <(git ls-files '*.cpp' '*.h' ':!:platform/web/BrowserStorage.cpp' ':!:platform/web/WebAudio.cpp' \
  ':!:web/main.cpp')
if [ "$mode" = "--check" ]; then
  differ=0
  for f in "${files[@]}"; do
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then
      echo "format: $f differs from .clang-format (run scripts/format.sh)"
      differ=1
    fi
  done
  exit "$differ"
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format --style=file -i
