#!/usr/bin/env bash
# Scores verified per second per core by norrik-server (docs/performance.md): one 5-minute autoplayed run,
# recorded by the game, posted with its score by N accounts at once (each post is played again in full).
#   bash bench/loadgen/verify-rate.sh [BUILD_DIR]      (default build/; N=400 posts, RUNS=3)
# The server runs pinned on CPUs 2,3 with two verifier threads; the posts come from 16 curl processes at a
# time on CPUs 6-9. Prints each run's rate and the median.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
n="${N:-400}"
runs="${RUNS:-3}"
work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  if [ -z "${KEEP:-}" ]; then rm -rf "$work"; else echo "kept $work"; fi
}
trap cleanup EXIT

"$build/norrik" --headless --autoplay --seconds 300 --data-dir "$work/run" >/dev/null 2>&1
run="$work/run/best-run.nrpl"
distance="$("$build/norrik" --headless --replay "$run" | sed 's/.*"distance":\([0-9.e+-]*\).*/\1/')"
score="$(awk -v d="$distance" 'BEGIN { printf "%.0f", d }')"  # halves to even, as the game reports it
steps_note="$(wc -c <"$run") bytes, distance $distance"
printf '{"score":%s,"replay":"%s"}' "$score" "$(base64 -w0 "$run")" >"$work/body.json"

rates=()
for r in $(seq "$runs"); do
  err="$work/server.$r.err"
  taskset -c 2,3 "$build/server/norrik-server" --listen 127.0.0.1:0 --store "$work/store.$r.sqlite3" --log off \
    --address-rate 0 --account-rate 0 --verifiers 2 2>"$err" &
  pid=$!
  for _ in $(seq 100); do
    if grep -qs "listening on" "$err"; then break; fi
    sleep 0.1
  done
  port="$(sed -n 's/.*listening on http:\/\/127.0.0.1:\([0-9]*\).*/\1/p' "$err")"
  url="http://127.0.0.1:$port"
  : >"$work/tokens"
  for i in $(seq "$n"); do
    curl -s -X POST -H 'Content-Type: application/json' -d "{\"device\":\"verify-rate-device-$r-$i\"}" \
      "$url/v1/session" | sed 's/.*"token":"\([^"]*\)".*/\1\n/' >>"$work/tokens"
  done
  start="$(date +%s.%N)"
  taskset -c 6-9 xargs -P 16 -I{} curl -s -o /dev/null -w '%{http_code}\n' -H 'Authorization: Bearer {}' \
    -H 'Content-Type: application/json' --data-binary @"$work/body.json" "$url/v1/leaderboards/rate/scores" \
    <"$work/tokens" >"$work/codes.$r"
  end="$(date +%s.%N)"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  verified="$(grep -c '^200$' "$work/codes.$r" || true)"
  rate="$(awk -v n="$verified" -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", n / (b - a) }')"
  rates+=("$rate")
  echo "run $r: $verified of $n verified in $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }') s:" \
    "$rate a second, $(awk -v x="$rate" 'BEGIN { printf "%.1f", x / 2 }') per core"
done
median="$(printf '%s\n' "${rates[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')"
echo "replay: $steps_note; median of $runs: $median a second on 2 cores," \
  "$(awk -v x="$median" 'BEGIN { printf "%.1f", x / 2 }') per core (load $(cut -d' ' -f1-3 /proc/loadavg))"
