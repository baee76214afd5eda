#!/usr/bin/env bash
# The demo's database and server home on the running stand-in ERP ($SYNC_ERP_STATE, its env sourced):
# database DATABASE made anew from the template with the demo data of erp/demo/*.sql, and
# STATE/home/Korvylk32.dll, a plain configuration file serving HTTP on PORT with the ERP's folders
# mapped to erp/demo/files and STATE/uploads (which starts with erp/demo/uploads/). scripts/demo.sh and
# the test of the documents' examples use it.
#
#   demo-home.sh DATABASE STATE PORT
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 3 ] || { echo "usage: $0 DATABASE STATE PORT" >&2; exit 64; }
database=$1 state=$2 port=$3
: "${SYNC_ERP_HOST:?source \$SYNC_ERP_STATE/env first}"

"$root/scripts/erp-cluster.sh" dropdb "$database"
"$root/scripts/erp-cluster.sh" createdb "$database"
for f in $(cd "$root/erp/demo" 2>/dev/null && ls -1 -- *.sql 2>/dev/null | LC_ALL=C sort); do
  "$root/scripts/erp-cluster.sh" psql -d "$database" -1 -f "$root/erp/demo/$f" >/dev/null
done
# Statistics of the demo rows, so that the lists run on the plans their data calls for.
"$root/scripts/erp-cluster.sh" psql -d "$database" -c "SET client_min_messages TO error" -c "ANALYZE" >/dev/null

conn="Driver={PostgreSQL Unicode};Server=$SYNC_ERP_HOST;Port=$SYNC_ERP_PORT;Database=$database;Uid=$SYNC_ERP_USER;Pwd=$SYNC_ERP_PASSWORD;"
# Reachability through ODBC, as the server connects.
operators=$(echo "SELECT COUNT(*) FROM OPERADOR" | isql -b -d'|' -x0x09 -k "$conn" 2>&1 | tr -d '[:space:]' || true)
case "$operators" in
  ''|*[!0-9]*) echo "demo: the stand-in ERP is not reachable through ODBC: $operators" >&2; exit 1 ;;
esac

# The server's home folder: a plain configuration file, enciphered by the server on its first start.
mkdir -p "$state/home" "$state/uploads"
# What the ERP's upload folders already hold in the demo (a stored signature).
cp -R "$root/erp/demo/uploads/." "$state/uploads/"
umask 077
cat > "$state/home/Korvylk32.dll" <<INI
[CONEXAO]
USUARIO=$SYNC_ERP_USER
PASS=$SYNC_ERP_PASSWORD
SERVER=$conn

[SINCRONISMO]
PORTA_SINCRONISMO=$port

[PASTAS_ERP]
C:\\ERP=$root/erp/demo/files
C:\\ERP\\Uploads=$state/uploads
INI
echo "$conn"
