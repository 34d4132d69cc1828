#!/usr/bin/env bash
# Launch times of the windowed game: the session, the loading scene's start, the window and renderer, the first frame
# and the menu after the launch, and each later scene from the frame that built it to its first frame on the screen
# (PLAY AGAIN).
# Runs the game RUNS times (default 5) on a fresh data folder each, offscreen, autoplaying SECONDS of play
# (default 60, enough for the bot to end a run and play again), with the software rasterizer on two threads and
# the process on CPUS (default 2,3); prints each launch's figures and the medians.
#   bench/startup.sh [BUILD_DIR] [RUNS] [SECONDS] [CPUS]
set -euo pipefail
build="${1:-build}"
runs="${2:-5}"
seconds="${3:-60}"
cpus="${4:-2,3}"
game="$build/norrik"
[ -x "$game" ] || { echo "startup.sh: no $game (build it first)" >&2; exit 2; }

declare -A values
for ((i = 1; i <= runs; i++)); do
  dir="$(mktemp -d)"
  log="$(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 taskset -c "$cpus" \
    "$game" --verbose --autoplay --seconds "$seconds" --seed 3 --data-dir "$dir" 2>&1 >/dev/null || true)"
  rm -rf "$dir"
  line="run $i:"
  while IFS=$'\t' read -r name ms; do
    values[$name]+="$ms "
    line+=" $name $ms ms;"
  done < <(printf '%s\n' "$log" | sed -n \
    -e "s/^Startup: \(.*\) \([0-9]*\) ms after launch$/\1\t\2/p" \
    -e "s/^Scene '\(.*\)' built and drawn in \([0-9]*\) ms$/scene \1 shown\t\2/p")
  echo "$line"
done

echo "medians of $runs (load average $(cut -d' ' -f1-3 /proc/loadavg)):"
for name in "session ready" "loading scene started" "window and renderer ready" "first frame drawn" "menu drawn" "scene Game shown"; do
  [ -n "${values[$name]:-}" ] || continue
  # shellcheck disable=SC2086  # the values are numbers, one word each
  median="$(printf '%s\n' ${values[$name]} | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')"
  echo "  $name: $median ms ($(echo ${values[$name]} | wc -w) values: ${values[$name]% })"
done
