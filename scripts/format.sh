#!/usr/bin/env bash
# Formats C++ files with the project's .clang-format, in place: the files named, tracked or new, or with
# none named every C++ file the repository tracks.
# With --check, changes nothing and lists the files that differ (exit 1 when any does).
#   scripts/format.sh [--check] [FILE...]
set -euo pipefail
mode=""
if [ "${1:-}" = "--check" ]; then
  mode="--check"
  shift
fi
named=()
for f in "$@"; do named+=("$(realpath -m -- "$f")"); done
cd "$(dirname "$0")/.."
# Files that hold JavaScript in EM_JS blocks are left alone: clang-format would split its operators.
skipped=(platform/web/BrowserStorage.cpp platform/web/WebAudio.cpp web/main.cpp)
if [ ${#named[@]} -gt 0 ]; then
  files=()
  for f in "${named[@]}"; do
    rel="$(realpath -m --relative-to=. -- "$f")"
    case " ${skipped[*]} " in *" $rel "*) continue ;; esac
    files+=("$rel")
  done
  [ ${#files[@]} -gt 0 ] || exit 0
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h' "${skipped[@]/#/:!:}")
fi
if [ "$mode" = "--check" ]; then
  # One file a call, as many at once as there are processors; xargs exits non-zero when any file differs.
  printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" sh -c \
    'clang-format --style=file "$1" | cmp -s - "$1" || { echo "format: $1 differs from .clang-format (run scripts/format.sh)"; exit 1; }' \
    sh || exit 1
  exit 0
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format --style=file -i
