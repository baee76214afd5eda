#!/usr/bin/env bash
# The cost of the balancer: the 1-row list GetJSONListaDadosBasico called in a closed loop by SESSIONS
# sessions (default 64, each on its own keep-alive connection), against one server instance directly,
# through HAProxy (scripts/scale-out/haproxy.cfg) with two instances and with one, and directly again,
# in one run on a fresh stand-in database. Real sync_service processes with their default settings
# (MAX_CONEXOES_BANCO 40 each; the session caps raised, every load session being 127.0.0.1) and their
# log. Prints requests/s and p50/p99 of each run with the load average around it. Needs the built
# sync_service and rpc_session_load (a build with -DSYNC_BENCH=ON), haproxy (scripts/setup.sh), and
# the stand-in cluster's environment (scripts/erp-cluster.sh start; source $SYNC_ERP_STATE/env).
# KEEP_WORK=1 keeps the instances' homes and HAProxy's output. The instances ask for no login (as
# bench/rpc), so the health check's credentials are ignored.
#
#   bench/scale-out/run.sh <build dir> [seconds per run, default 20]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
seconds=${2:-20}
sessions=${SESSIONS:-64}
root=$(cd "$(dirname "$0")/../.." && pwd)
server=$build/src/service/sync_service
load=$build/bench/rpc/rpc_session_load
list_path=/datasnap/rest/TServerMethods1/GetJSONListaDadosBasico/01%2F01%2F2024/1/
: "${SYNC_ERP_PORT:?start the stand-in cluster and source its env first}"
command -v haproxy >/dev/null || { echo "haproxy is not installed (scripts/setup.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
bench_db=scale_out_bench_$$
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  "$root/scripts/erp-cluster.sh" dropdb "$bench_db" >/dev/null 2>&1 || true
  [ -n "${KEEP_WORK:-}" ] && echo "work: $work" || rm -rf "$work"
}
trap cleanup EXIT
"$root/scripts/erp-cluster.sh" createdb "$bench_db" >/dev/null
conn="Driver={PostgreSQL Unicode};Server=$SYNC_ERP_HOST;Port=$SYNC_ERP_PORT;Database=$bench_db;Uid=$SYNC_ERP_USER;Pwd=$SYNC_ERP_PASSWORD;"

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
declare -A http_port tcp_port pid
for tag in a b; do
  http_port[$tag]=$(free_port); tcp_port[$tag]=$(free_port)
  mkdir -p "$work/$tag"
  (umask 077; cat > "$work/$tag/Korvylk32.dll" <<INI
[CONEXAO]
USUARIO=$SYNC_ERP_USER
PASS=$SYNC_ERP_PASSWORD
SERVER=$conn

[SINCRONISMO]
PORTA_SINCRONISMO=${http_port[$tag]}

[SERVICO]
PORTA_TCP=${tcp_port[$tag]}

[RPC]
INSTANCIA=$tag
ENDERECO=127.0.0.1
BALANCEADORES=127.0.0.1
# Every load session comes from 127.0.0.1 and each run opens new ones.
MAX_SESSOES=5000
MAX_SESSOES_POR_ENDERECO=5000
INI
  )
  "$server" --home "$work/$tag" >"$work/$tag/stdout" 2>&1 &
  pid[$tag]=$!
  pids+=("${pid[$tag]}")
done
wait_ok() { for _ in $(seq 300); do curl -sf "http://127.0.0.1:$1$2" >/dev/null && return 0; sleep 0.1; done; return 1; }
for tag in a b; do wait_ok "${http_port[$tag]}" /health || { cat "$work/$tag/stdout" >&2; exit 1; }; done

lb_http=$(free_port)
SYNC_LB_ADDRESS=127.0.0.1 SYNC_LB_HTTP_PORT=$lb_http SYNC_LB_TCP_PORT=$(free_port) \
  SYNC_LB_MAP=$root/scripts/scale-out/instances.map SYNC_LB_HEALTH_AUTH="Basic $(printf 'x:x' | base64)" \
  SYNC_A_HTTP=127.0.0.1:${http_port[a]} SYNC_A_TCP=127.0.0.1:${tcp_port[a]} \
  SYNC_B_HTTP=127.0.0.1:${http_port[b]} SYNC_B_TCP=127.0.0.1:${tcp_port[b]} \
  haproxy -db -f "$root/scripts/scale-out/haproxy.cfg" >"$work/haproxy.out" 2>&1 &
pids+=("$!")
wait_ok "$lb_http" /health || { cat "$work/haproxy.out" >&2; exit 1; }
sleep 2  # both servers checked up

# A short warm-up on each, so that the first run does not pay the pools' first connections.
"$load" "${http_port[a]}" "$sessions" 2 "$list_path" >/dev/null
"$load" "$lb_http" "$sessions" 2 "$list_path" >/dev/null

run() {  # <label> <port>
  local before out
  before=$(cut -d' ' -f1 /proc/loadavg)
  out=$("$load" "$2" "$sessions" "$seconds" "$list_path")
  echo "$1: $out (load average $before -> $(cut -d' ' -f1 /proc/loadavg))"
}
echo "$sessions sessions, ${seconds}s per run, the 1-row list GetJSONListaDadosBasico"
run "direct, 1 instance          " "${http_port[a]}"
run "HAProxy, 2 instances        " "$lb_http"
kill "${pid[b]}"; wait "${pid[b]}" 2>/dev/null || true
sleep 3  # the balancer's check marks b down (inter 1s fall 2)
run "HAProxy, 1 instance         " "$lb_http"
run "direct, 1 instance (again)  " "${http_port[a]}"
