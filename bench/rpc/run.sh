#!/usr/bin/env bash
# Load test of the RPC layer. Needs the built targets rpc_bench_server and rpc_session_load, wrk, and
# for the database parts the stand-in cluster's environment (scripts/erp-cluster.sh start; source
# $SYNC_ERP_STATE/env).
#
#   bench/rpc/run.sh <build dir> [seconds per run]
#
# Prints: EchoString over keep-alive with 1 and 64 connections (wrk), N concurrent sessions calling
# a list method in a loop (LIST_PATH, default GetJSONListaDadosBasico), and the server's memory per
# idle session (without a database, so the figure excludes the session's database connection).
set -euo pipefail
build=${1:?build dir}
seconds=${2:-10}
sessions=${SESSIONS:-200}
root=$(cd "$(dirname "$0")/../.." && pwd)
server=$build/bench/rpc/rpc_bench_server
load=$build/bench/rpc/rpc_session_load
http=${HTTP_PORT:-18311}
tcp=$((http + 1))
echo_path=/datasnap/rest/TServerMethods1/EchoString/abc/
list_path=${LIST_PATH:-/datasnap/rest/TServerMethods1/GetJSONListaDadosBasico/01%2F01%2F2024/1/}
home=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${bench_db:-}" ] && "$root/scripts/erp-cluster.sh" dropdb "$bench_db" >/dev/null 2>&1 || true
  rm -rf "$home"
}
trap cleanup EXIT

database=""
if [ -n "${SYNC_ERP_PORT:-}" ]; then
  bench_db=rpc_bench_$$
  "$root/scripts/erp-cluster.sh" createdb "$bench_db" >/dev/null
  [ -n "${BENCH_FIXTURE:-}" ] && PGPASSWORD=$SYNC_ERP_PASSWORD psql -q -h "$SYNC_ERP_HOST" -p "$SYNC_ERP_PORT" \
    -U "$SYNC_ERP_USER" -d "$bench_db" -f "$BENCH_FIXTURE" >/dev/null
  database="Driver={PostgreSQL Unicode};Server=$SYNC_ERP_HOST;Port=$SYNC_ERP_PORT;Database=$bench_db;Uid=$SYNC_ERP_USER;Pwd=$SYNC_ERP_PASSWORD;"
fi

started=""
start_server() {  # <http port> <database>; sets $started to the server's pid
  "$server" "$1" $(( $1 + 1 )) "$2" "$home" > "$home/server-$1.log" 2>&1 &
  started=$!
  pids+=("$started")
  for _ in $(seq 100); do grep -q listening "$home/server-$1.log" 2>/dev/null && break; sleep 0.05; done
}
session_of() { curl -s -D - -o /dev/null "http://127.0.0.1:$1$echo_path" | tr -d '\r' | sed -n 's/^[Pp]ragma: dssession=\([0-9a-f]*\).*/\1/p'; }
rss_kib() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }

start_server "$http" "$database"
session=$(session_of "$http")
for c in 1 64; do
  t=$(( c < 2 ? 1 : 2 ))
  out=$(wrk -t$t -c$c -d${seconds}s --latency -H "Pragma: dssession=$session" "http://127.0.0.1:$http$echo_path")
  rps=$(echo "$out" | awk '/Requests\/sec/ {print $2}')
  p50=$(echo "$out" | awk '$1=="50%" {print $2}')
  p99=$(echo "$out" | awk '$1=="99%" {print $2}')
  echo "EchoString keep-alive, $c connection(s): $rps req/s, p50 $p50, p99 $p99"
done

if [ -n "$database" ]; then
  echo "$sessions sessions calling $(echo "$list_path" | cut -d/ -f5): $("$load" "$http" "$sessions" "$seconds" "$list_path")"
else
  echo "no stand-in database in the environment: list load skipped"
fi

# Memory per idle session, without a database connection behind the sessions.
idle_port=$((http + 10))
start_server "$idle_port" ""
idle_pid=$started
idle_sessions=${IDLE_SESSIONS:-1000}
"$load" "$idle_port" 1 0 "$echo_path" > /dev/null  # first session: lazy initialisation out of the way
before=$(rss_kib "$idle_pid")
fifo=$home/idle.fifo; mkfifo "$fifo"
"$load" "$idle_port" "$idle_sessions" 0 "$echo_path" --idle < "$fifo" > "$home/idle.out" &
holder=$!
exec 9> "$fifo"
for _ in $(seq 600); do grep -q open "$home/idle.out" 2>/dev/null && break; sleep 0.1; done
after=$(rss_kib "$idle_pid")
exec 9>&-
wait "$holder" || true
echo "idle sessions: $idle_sessions, server RSS $before KiB -> $after KiB, $(( (after - before) / idle_sessions )) KiB per idle session (connections included, database connection excluded)"
