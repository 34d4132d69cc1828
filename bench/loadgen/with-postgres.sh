#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL 15 of its own, with NORRIK_BENCH_POSTGRES_URL set to it:
#   bash bench/loadgen/with-postgres.sh bash bench/loadgen/measure.sh build-release
# The database lives in a temporary folder (socket there, no TCP port, default settings but for
# max_connections=200), pinned to PG_CPUS (default 10-13) before it forks its backends, and is removed at
# the end. PG_SETTINGS adds server settings, e.g. PG_SETTINGS="-c commit_delay=200 -c commit_siblings=5"
# for group commit (the figures say when they used any). initdb refuses to run as root, so as root the
# database runs as the postgres user the package creates.
set -euo pipefail
pg_bin=/usr/lib/postgresql/15/bin
cpus="${PG_CPUS:-10-13}"
as=()
if [ "$(id -u)" -eq 0 ]; then as=(setpriv --reuid=postgres --regid=postgres --clear-groups); fi
work="$(mktemp -d /tmp/norrik-bench-pg.XXXXXX)"
if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$work"; fi
stop() {
  "${as[@]}" "$pg_bin/pg_ctl" -D "$work/data" -m fast stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop EXIT
"${as[@]}" "$pg_bin/initdb" -D "$work/data" -A trust -U postgres >/dev/null
taskset -c "$cpus" "${as[@]}" "$pg_bin/pg_ctl" -D "$work/data" -l "$work/log" -w \
  -o "-c listen_addresses='' -k $work -c max_connections=200 ${PG_SETTINGS:-}" start >/dev/null
"${as[@]}" "$pg_bin/createdb" -h "$work" -U postgres norrik_bench
echo "# postgresql 15 on CPUs $cpus${PG_SETTINGS:+, $PG_SETTINGS}"
NORRIK_BENCH_POSTGRES_URL="postgresql:///norrik_bench?host=$work&user=postgres" "$@"
