#!/usr/bin/env bash
# Many sessions on the pool of database connections: rpc_bench_server with MAX_CONEXOES_BANCO
# connections (default 40) on a fresh stand-in database, the 1-row list GetJSONListaDadosBasico.
#
#   bench/rpc/pool.sh <build dir> [closed-loop seconds, default 30] [polling seconds, default 120]
#
# Prints: 40 sessions alone in a closed loop (as many as connections), 200 sessions in a closed loop,
# then 1000 sessions each polling every 2 s, with the server's largest resident memory meanwhile and
# the pool's wait figures of the whole run. Needs the stand-in cluster's environment (scripts/erp-cluster.sh start;
# source $SYNC_ERP_STATE/env).
set -euo pipefail
build=${1:?build dir}
seconds=${2:-30}
polling=${3:-120}
connections=${MAX_CONEXOES_BANCO:-40}
root=$(cd "$(dirname "$0")/../.." && pwd)
server=$build/bench/rpc/rpc_bench_server
load=$build/bench/rpc/rpc_session_load
http=${HTTP_PORT:-18411}
list_path=/datasnap/rest/TServerMethods1/GetJSONListaDadosBasico/01%2F01%2F2024/1/
: "${SYNC_ERP_PORT:?start the stand-in cluster and source its env first}"
home=$(mktemp -d)
bench_db=rpc_pool_$$
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  "$root/scripts/erp-cluster.sh" dropdb "$bench_db" >/dev/null 2>&1 || true
  rm -rf "$home"
}
trap cleanup EXIT
"$root/scripts/erp-cluster.sh" createdb "$bench_db" >/dev/null
database="Driver={PostgreSQL Unicode};Server=$SYNC_ERP_HOST;Port=$SYNC_ERP_PORT;Database=$bench_db;Uid=$SYNC_ERP_USER;Pwd=$SYNC_ERP_PASSWORD;"

MAX_CONEXOES_BANCO=$connections "$server" "$http" $((http + 1)) "$database" "$home" >"$home/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do grep -q listening "$home/server.log" 2>/dev/null && break; sleep 0.05; done
backends() {
  "$root/scripts/erp-cluster.sh" psql -d "$bench_db" -At -c \
    "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$connections sessions alone, ${seconds}s: $("$load" "$http" "$connections" "$seconds" "$list_path")"
echo "200 sessions, ${seconds}s: $("$load" "$http" 200 "$seconds" "$list_path")"
echo "  database connections now: $(backends) (at most $connections)"

rss_max=0
"$load" "$http" 1000 "$polling" "$list_path" --every 2000 >"$home/poll.out" &
poller=$!
while kill -0 "$poller" 2>/dev/null; do
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$server_pid/status")
  [ "$rss" -gt "$rss_max" ] && rss_max=$rss
  sleep 1
done
wait "$poller" || true
echo "1000 sessions polling every 2 s, ${polling}s: $(cat "$home/poll.out")"
echo "  server RSS at most $((rss_max / 1024)) MiB; database connections now: $(backends)"
kill "$server_pid"; wait "$server_pid" || true; server_pid=""
echo "  $(grep '^pool:' "$home/server.log") (the whole run)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
