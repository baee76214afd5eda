#!/usr/bin/env bash
# Sets up a fresh machine, builds the server, starts the stand-in ERP (state in .state/demo), creates
# the database "demo" from the template with the demo data of erp/demo/*.sql, and runs the server on
# it in the foreground (HTTP port $SYNC_DEMO_PORT, default 8211).
# Safe to run again: the demo database and the server's configuration are made anew each time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

export SYNC_ERP_STATE=${SYNC_ERP_STATE:-$root/.state/demo}
"$root/scripts/erp-cluster.sh" start
# shellcheck disable=SC1091
source "$SYNC_ERP_STATE/env"

port=${SYNC_DEMO_PORT:-8211}
tcp_port=$(( (${port}212) & 0xFFFF ))
conn=$("$root/scripts/demo-home.sh" demo "$SYNC_ERP_STATE" "$port")
home="$SYNC_ERP_STATE/home"
count() { "$root/scripts/erp-cluster.sh" psql -d demo -tA -c "$1"; }
operators=$(count "SELECT COUNT(*) FROM OPERADOR")
mobile=$(count "SELECT COUNT(*) FROM OPERADOR WHERE AO_MOBILE = 'S' AND AO_ATIVO = 'S'")

echo "stand-in ERP up and reachable, server built"
echo "  database (ODBC connection string): $conn"
echo "  demo data: $operators rows in OPERADOR, $mobile of them active mobile operators (the operator list"
echo "  GetJSONListaOperador answers those); stop the cluster with: SYNC_ERP_STATE=$SYNC_ERP_STATE scripts/erp-cluster.sh stop"

echo "server: http://127.0.0.1:$port/datasnap/rest/TServerMethods1/ (home $home, log in $home/LOG)"
echo "  TCP transport (docs/tcp-protocol.md): 127.0.0.1:$tcp_port"
echo "  try: curl -s http://127.0.0.1:$port/datasnap/rest/TServerMethods1/GetJSONListaModulo/x/x/T/0/0/"
echo "  status page: http://127.0.0.1:$port/status (health check /health, Prometheus metrics /metrics; docs/ops.md)"
echo "  stop with Ctrl-C"
exec "${BUILD_DIR:-$root/build}/src/service/sync_service" --home "$home"
