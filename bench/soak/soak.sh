#!/usr/bin/env bash
# Soak run (not part of CI): 200 device sessions for a while against a real server on the stand-in
# ERP with its demo data, restarting the database every few minutes. Reports errors, sessions that
# recovered after a restart, the most database connections the server held (never above its
# setting), the server's memory at start and end, and log lines lost.
#
#   bench/soak/soak.sh [seconds, default 600] [sessions, default 200] [restart every N s, default 120]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
sessions=${2:-200}
restart_every=${3:-120}
max_connections=${SOAK_MAX_CONEXOES_BANCO:-40}

"$root/scripts/build.sh" >/dev/null
export SYNC_ERP_STATE=${SYNC_ERP_STATE:-$root/.state/soak}
"$root/scripts/erp-cluster.sh" start >/dev/null
# shellcheck disable=SC1091
source "$SYNC_ERP_STATE/env"
state=$(mktemp -d)
home="$state/home"
port=$(( 30000 + RANDOM % 20000 ))
# The demo's data and configuration file, with the limits of this run.
"$root/scripts/demo-home.sh" soak "$state" "$port" >/dev/null
cat >> "$home/Korvylk32.dll" <<INI

[RPC]
MAX_CONEXOES_BANCO=$max_connections
MAX_SESSOES_POR_ENDERECO=1000
TEMPO_CONEXAO_BANCO_OCIOSA=10
INI

"${BUILD_DIR:-$root/build}/src/service/sync_service" --home "$home" >"$home/stdout" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true; rm -rf "$state"; "$root/scripts/erp-cluster.sh" stop >/dev/null' EXIT
for _ in $(seq 100); do
  curl -sf "http://127.0.0.1:$port/datasnap/rest/DSAdmin/GetPlatformName/" >/dev/null && break
  sleep 0.2
done
if ! kill -0 "$server" 2>/dev/null; then
  echo "soak: the server did not start:" >&2
  cat "$home/stdout" "$home"/LOG/*.txt >&2 2>/dev/null || true
  exit 1
fi

python3 "$root/bench/soak/soak.py" --port "$port" --pid "$server" --home "$home" --seconds "$seconds" \
  --sessions "$sessions" --restart-every "$restart_every" --max-connections "$max_connections" \
  --cluster "$root/scripts/erp-cluster.sh"
