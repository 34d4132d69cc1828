#!/usr/bin/env bash
# The server's load figures (docs/performance.md): norrik-loadgen against norrik-server, three runs each.
#   bash bench/loadgen/measure.sh [BUILD_DIR]      (default build/)
# With NORRIK_BENCH_POSTGRES_URL=postgresql://... the PostgreSQL runs too (the database should be otherwise
# idle and pinned apart: bench/loadgen/with-postgres.sh starts one so and sets the variable).
# Pinning: servers on CPUs 2,3 (a second server on 4,5), the generator on 6-9. Prints every run's table.
#   ONLY=a,b,...  the parts to run, of: sqlite (one server on SQLite, at 5,000/s and flat out), postgresql
#                 (one server on PostgreSQL at 5,000/s), two (two servers on PostgreSQL at 10,000/s and flat
#                 out), board (the million-score reads on each store); default all of them
#   RUNS=N        runs of each (default 3); SECONDS_PER_RUN=S measured seconds a run (default 10)
#   PG_THREADS=N  --threads and --pool of each server on PostgreSQL (default 16: two servers hold 32 of the
#                 database's connections, several for each of its four CPUs, enough to keep its commits
#                 flowing while none waits behind a busy CPU)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
srv="$build/server/norrik-server"
gen="$build/server/norrik-loadgen"
seconds="${SECONDS_PER_RUN:-10}"
runs="${RUNS:-3}"
pg_threads="${PG_THREADS:-16}"
only="${ONLY:-all}"
# want PART: whether ONLY names it
want() { [[ ",$only," == *",all,"* || ",$only," == *",$1,"* ]]; }
for part in ${only//,/ }; do
  case "$part" in all | sqlite | postgresql | two | board) ;; *)
    echo "measure.sh: ONLY names an unknown part: $part (all, sqlite, postgresql, two, board)" >&2
    exit 2
    ;;
  esac
done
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

echo "# $(date -u +%FT%TZ) commit $(git rev-parse --short HEAD), load average $(cut -d' ' -f1-3 /proc/loadavg)"
# The load average beside each run: the last minute's, as the run ends.
load() { echo "# load average $(cut -d' ' -f1-3 /proc/loadavg)"; }
for i in $(seq "$runs"); do
  want sqlite || break
  for rate in 5000 0; do
    rm -f "$work"/play.sqlite3*
    start 2,3 "$work/play.sqlite3" --threads 4
    echo "## sqlite, one server, rate ${rate:-max} (run $i)"
    loadgen --target "127.0.0.1:$port" --rate "$rate"
    load
    stop
  done
done
if [ -n "${NORRIK_BENCH_POSTGRES_URL:-}" ]; then
  for i in $(seq "$runs"); do
    if want postgresql; then
      fresh_pg
      start 2,3 "$NORRIK_BENCH_POSTGRES_URL" --threads "$pg_threads" --pool "$pg_threads"
      echo "## postgresql, one server, rate 5000 (run $i)"
      loadgen --target "127.0.0.1:$port" --rate 5000
      load
      stop
    fi
    want two || continue
    for rate in 10000 0; do
      fresh_pg
      start 2,3 "$NORRIK_BENCH_POSTGRES_URL" --threads "$pg_threads" --pool "$pg_threads"
      first="$port"
      start 4,5 "$NORRIK_BENCH_POSTGRES_URL" --threads "$pg_threads" --pool "$pg_threads"
      echo "## postgresql, two servers, rate $rate (run $i)"
      loadgen --target "127.0.0.1:$first" --target "127.0.0.1:$port" --rate "$rate"
      load
      stop
    done
  done
fi

# A board of 1,000,000 scores: the top 10 and the places around each player.
if ! want board; then
  echo "# done $(date -u +%FT%TZ), load average $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi
board=CgkIzO2kuZ4bEAIQHA
rm -f "$work"/board.sqlite3*
taskset -c 6-9 "$gen" --seed-scores 1000000 --store "$work/board.sqlite3" --board "$board"
for i in $(seq "$runs"); do
  start 2,3 "$work/board.sqlite3" --threads 4
  echo "## sqlite, 1,000,000 scores, board reads at 2000/s (run $i)"
  loadgen --target "127.0.0.1:$port" --mix board --rate 2000
  load
  stop
done
if [ -n "${NORRIK_BENCH_POSTGRES_URL:-}" ]; then
  fresh_pg
  taskset -c 6-9 "$gen" --seed-scores 1000000 --store "$NORRIK_BENCH_POSTGRES_URL" --board "$board"
  for i in $(seq "$runs"); do
    start 2,3 "$NORRIK_BENCH_POSTGRES_URL" --threads "$pg_threads" --pool "$pg_threads"
    echo "## postgresql, 1,000,000 scores, board reads at 2000/s (run $i)"
    loadgen --target "127.0.0.1:$port" --mix board --rate 2000
    load
    stop
  done
fi
echo "# done $(date -u +%FT%TZ), load average $(cut -d' ' -f1-3 /proc/loadavg)"
