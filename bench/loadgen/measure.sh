#!/usr/bin/env bash
# The server's load figures (docs/performance.md): norrik-loadgen against norrik-server, three runs each.
#   bash bench/loadgen/measure.sh [BUILD_DIR]      (default build/)
# With NORRIK_BENCH_POSTGRES_URL=postgresql://... the PostgreSQL runs too (the database should be otherwise
# idle and pinned apart, e.g. taskset -a -c -p 10-13 on its postmaster before it forks the backends).
# Pinning: servers on CPUs 2,3 (a second server on 4,5), the generator on 6-9. Prints every run's table.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
srv="$build/server/norrik-server"
gen="$build/server/norrik-loadgen"
seconds="${SECONDS_PER_RUN:-10}"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# start CPUS STORE [OPTIONS...]: starts a server, sets $port.
start() {
  local cpus="$1" store="$2" err="$work/server.$RANDOM.err"
  shift 2
  taskset -c "$cpus" "$srv" --listen 127.0.0.1:0 --store "$store" --log off --address-rate 0 --account-rate 0 "$@" \
    2>"$err" &
  pids+=($!)
  for _ in $(seq 100); do
    if grep -qs "listening on" "$err"; then break; fi
    sleep 0.1
  done
  port="$(sed -n 's/.*listening on http:\/\/127.0.0.1:\([0-9]*\).*/\1/p' "$err")"
}
stop() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  pids=()
}
loadgen() { taskset -c 6-9 "$gen" --players 1000 --seconds "$seconds" --threads 4 "$@"; }
fresh_pg() {
  psql -q "$NORRIK_BENCH_POSTGRES_URL" -c "SET client_min_messages = warning; DROP SCHEMA public CASCADE; CREATE SCHEMA public;" >/dev/null
}

only="${ONLY:-all}"  # all, sqlite, postgresql, two, board
echo "# $(date -u +%FT%TZ) commit $(git rev-parse --short HEAD), load average $(cut -d' ' -f1-3 /proc/loadavg)"
for i in 1 2 3; do
  for rate in 5000 0; do
    rm -f "$work"/play.sqlite3*
    start 2,3 "$work/play.sqlite3" --threads 4
    echo "## sqlite, one server, rate ${rate:-max} (run $i)"
    loadgen --target "127.0.0.1:$port" --rate "$rate"
    stop
  done
done
if [ -n "${NORRIK_BENCH_POSTGRES_URL:-}" ]; then
  for i in 1 2 3; do
    fresh_pg
    start 2,3 "$NORRIK_BENCH_POSTGRES_URL" --threads 64 --pool 64
    echo "## postgresql, one server, rate 5000 (run $i)"
    loadgen --target "127.0.0.1:$port" --rate 5000
    stop
    for rate in 10000 0; do
      fresh_pg
      # Two servers' connections stay under the database's default max_connections of 100.
      start 2,3 "$NORRIK_BENCH_POSTGRES_URL" --threads 45 --pool 45
      first="$port"
      start 4,5 "$NORRIK_BENCH_POSTGRES_URL" --threads 45 --pool 45
      echo "## postgresql, two servers, rate $rate (run $i)"
      loadgen --target "127.0.0.1:$first" --target "127.0.0.1:$port" --rate "$rate"
      stop
    done
  done
fi

# A board of 1,000,000 scores: the top 10 and the places around each player.
board=CgkIzO2kuZ4bEAIQHA
rm -f "$work"/board.sqlite3*
taskset -c 6-9 "$gen" --seed-scores 1000000 --store "$work/board.sqlite3" --board "$board"
for i in 1 2 3; do
  start 2,3 "$work/board.sqlite3" --threads 4
  echo "## sqlite, 1,000,000 scores, board reads at 2000/s (run $i)"
  loadgen --target "127.0.0.1:$port" --mix board --rate 2000
  stop
done
if [ -n "${NORRIK_BENCH_POSTGRES_URL:-}" ]; then
  fresh_pg
  taskset -c 6-9 "$gen" --seed-scores 1000000 --store "$NORRIK_BENCH_POSTGRES_URL" --board "$board"
  for i in 1 2 3; do
    start 2,3 "$NORRIK_BENCH_POSTGRES_URL" --threads 64 --pool 64
    echo "## postgresql, 1,000,000 scores, board reads at 2000/s (run $i)"
    loadgen --target "127.0.0.1:$port" --mix board --rate 2000
    stop
  done
fi
echo "# done $(date -u +%FT%TZ), load average $(cut -d' ' -f1-3 /proc/loadavg)"
