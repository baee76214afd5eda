#!/usr/bin/env bash
# Soak run (not part of CI): 200 device sessions for a while against a real server on the stand-in
# ERP with its demo data and the default settings, restarting the database every minute, while an
# anonymous client calls from a second loopback address without a session header 50 times a second.
# Reports calls answered and errors by kind, the devices' error rate with and without the flood, the
# server's memory every minute, the most database connections the server held (never above its
# setting), and log lines written against those expected. See README.md.
#
#   bench/soak/soak.sh [seconds, default 600] [sessions, default 200] [restart every N s, default 60]
#
# SOAK_FLOOD_RATE (default 50, 0 = none), SOAK_FLOOD_WINDOW (seconds on, then off, default 30; 0 =
# always on), SOAK_MAX_CONEXOES_BANCO (written to the configuration only when set; the server's
# default is 40).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
sessions=${2:-200}
restart_every=${3:-60}
max_connections=${SOAK_MAX_CONEXOES_BANCO:-40}
connections_line=${SOAK_MAX_CONEXOES_BANCO:+MAX_CONEXOES_BANCO=$SOAK_MAX_CONEXOES_BANCO}

"$root/scripts/build.sh" >/dev/null
export SYNC_ERP_STATE=${SYNC_ERP_STATE:-$root/.state/soak}
"$root/scripts/erp-cluster.sh" start >/dev/null
# shellcheck disable=SC1091
source "$SYNC_ERP_STATE/env"
state=$(mktemp -d)
home="$state/home"
# A port nothing listens on, with its TCP companion (the port's digits followed by 212) free too.
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
for _ in $(seq 50); do
  port=$(( 30000 + RANDOM % 20000 ))
  listening "$port" || listening "$(( (${port}212) & 0xFFFF ))" || break
done
# The demo's data and configuration file, with the limits of this run.
"$root/scripts/demo-home.sh" soak "$state" "$port" >/dev/null
cat >> "$home/Korvylk32.dll" <<INI

[RPC]
$connections_line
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
  --cluster "$root/scripts/erp-cluster.sh" --flood-rate "${SOAK_FLOOD_RATE:-50}" \
  --flood-window "${SOAK_FLOOD_WINDOW:-30}"
