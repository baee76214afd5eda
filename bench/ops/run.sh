#!/usr/bin/env bash
# What counting for the operations pages costs: EchoString over HTTP keep-alive with 64 connections
# (one session) against a server with the pages and counting on, and one with both off, in
# alternating rounds so that load from other work on the machine falls on both alike.
#
#   bench/ops/run.sh <build dir> [seconds per round] [rounds]
#
# Prints each round's requests per second and the ratio of the medians (off / on: how much slower a
# call is with counting; the target is at most 1.05).
set -euo pipefail
build=${1:?build dir}
seconds=${2:-10}
rounds=${3:-5}
server=$build/bench/ops/ops_bench_server
port_on=${HTTP_PORT:-18411}
port_off=$((port_on + 1))
path=/datasnap/rest/TServerMethods1/EchoString/abc/
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
logs=$(mktemp -d)
for mode in on off; do
  port=$port_on
  [ "$mode" = off ] && port=$port_off
  "$server" "$port" "$mode" > "$logs/$mode.log" 2>&1 &
  pids+=("$!")
  for _ in $(seq 100); do grep -q listening "$logs/$mode.log" 2>/dev/null && break; sleep 0.05; done
done
session_of() { curl -s -D - -o /dev/null "http://127.0.0.1:$1$path" | tr -d '\r' | sed -n 's/^[Pp]ragma: dssession=\([0-9a-f]*\).*/\1/p'; }
session_on=$(session_of "$port_on")
session_off=$(session_of "$port_off")
measure() {  # <port> <session>
  wrk -t2 -c64 -d${seconds}s -H "Pragma: dssession=$2" "http://127.0.0.1:$1$path" | awk '/Requests\/sec/ {print $2}'
}
on=()
off=()
for r in $(seq "$rounds"); do
  a=$(measure "$port_on" "$session_on")
  b=$(measure "$port_off" "$session_off")
  on+=("$a")
  off+=("$b")
  echo "round $r: counting on $a req/s, off $b req/s"
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
m_on=$(median "${on[@]}")
m_off=$(median "${off[@]}")
echo "median: on $m_on req/s, off $m_off req/s; time per call with counting / without: $(awk -v a="$m_on" -v b="$m_off" 'BEGIN {printf "%.3f", b / a}')x"
curl -s "http://127.0.0.1:$port_on/metrics" | grep -E '^sync_calls_total\{method="EchoString",outcome="ok"\}' || true
rm -rf "$logs"
