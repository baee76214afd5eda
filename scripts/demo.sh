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

"$root/scripts/erp-cluster.sh" dropdb demo
"$root/scripts/erp-cluster.sh" createdb demo
for f in $(cd "$root/erp/demo" 2>/dev/null && ls -1 -- *.sql 2>/dev/null | LC_ALL=C sort); do
  "$root/scripts/erp-cluster.sh" psql -d demo -1 -f "$root/erp/demo/$f" >/dev/null
done
# Statistics of the demo rows, so that the lists run on the plans their data calls for.
"$root/scripts/erp-cluster.sh" psql -d demo -c "ANALYZE" >/dev/null

conn="Driver={PostgreSQL Unicode};Server=$SYNC_ERP_HOST;Port=$SYNC_ERP_PORT;Database=demo;Uid=$SYNC_ERP_USER;Pwd=$SYNC_ERP_PASSWORD;"
# Reachability through ODBC, as the server connects.
operators=$(echo "SELECT COUNT(*) FROM OPERADOR" | isql -b -d'|' -x0x09 -k "$conn" 2>&1 | tr -d '[:space:]' || true)
case "$operators" in
  ''|*[!0-9]*) echo "demo: the stand-in ERP is not reachable through ODBC: $operators" >&2; exit 1 ;;
esac

echo "stand-in ERP up and reachable, server built"
echo "  database (ODBC connection string): $conn"
echo "  demo data: $operators operators; stop the cluster with: SYNC_ERP_STATE=$SYNC_ERP_STATE scripts/erp-cluster.sh stop"

# The server's home folder: a plain configuration file, enciphered by the server on its first start.
home="$SYNC_ERP_STATE/home"
port=${SYNC_DEMO_PORT:-8211}
mkdir -p "$home" "$SYNC_ERP_STATE/uploads"
umask 077
cat > "$home/Korvylk32.dll" <<INI
[CONEXAO]
USUARIO=$SYNC_ERP_USER
PASS=$SYNC_ERP_PASSWORD
SERVER=$conn

[SINCRONISMO]
PORTA_SINCRONISMO=$port

[PASTAS_ERP]
C:\\ERP=$root/erp/demo/files
C:\\ERP\\Uploads=$SYNC_ERP_STATE/uploads
INI

echo "server: http://127.0.0.1:$port/datasnap/rest/TServerMethods1/ (home $home, log in $home/LOG)"
echo "  try: curl -s http://127.0.0.1:$port/datasnap/rest/TServerMethods1/GetJSONListaModulo/x/x/T/0/0/"
echo "  status page: http://127.0.0.1:$port/status (health check /health, Prometheus metrics /metrics; docs/ops.md)"
echo "  stop with Ctrl-C"
exec "${BUILD_DIR:-$root/build}/src/service/sync_service" --home "$home"
