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
  # One file a call, as many at once as there are processors; xargs exits non-zero when any file differs.
  printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" sh -c \
    'clang-format --style=file "$1" | cmp -s - "$1" || { echo "format: $1 differs from .clang-format (run scripts/format.sh)"; exit 1; }' \
    sh || exit 1
  exit 0
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format --style=file -i
