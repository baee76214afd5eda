#!/usr/bin/env bash
# Two server instances and HAProxy on loopback ports in front of the stand-in ERP with its demo data:
# 100 device sessions over HTTP through HAProxy, each making list and log calls and one order upload,
# instance "a" killed with SIGKILL mid-run; prints a JSON report and exits 1 when a check fails
# (docs/scale-out.md says what is checked). scripts/scale-out/demo.py does the work.
#
#   scripts/scale-out-demo.sh [sessions, default 100] [calls per session besides the upload, default 12]
#
# SCALE_OUT_MAX_CONEXOES_BANCO (each instance's MAX_CONEXOES_BANCO, default 10), SCALE_OUT_KILL_AT
# (share of the calls made when the instance is killed, default 0.4), SYNC_SERVER (an executable
# already built: setup and build are then skipped, as the test suite does), SYNC_ERP_STATE (default
# .state/scale-out; a stand-in already running, its env sourced, is used as it is).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sessions=${1:-100}
steps=${2:-12}

if [ -z "${SYNC_SERVER:-}" ]; then
  "$root/scripts/setup.sh" >/dev/null
  "$root/scripts/build.sh" >/dev/null
  SYNC_SERVER=${BUILD_DIR:-$root/build}/src/service/sync_service
fi
command -v haproxy >/dev/null || { echo "scale-out-demo: haproxy is not installed (scripts/setup.sh installs it)" >&2; exit 1; }

if [ -z "${SYNC_ERP_HOST:-}" ]; then
  export SYNC_ERP_STATE=${SYNC_ERP_STATE:-$root/.state/scale-out}
  "$root/scripts/erp-cluster.sh" start >/dev/null
  # shellcheck disable=SC1091
  source "$SYNC_ERP_STATE/env"
fi

exec python3 "$root/scripts/scale-out/demo.py" --source "$root" --server "$SYNC_SERVER" --sessions "$sessions" \
  --steps "$steps" --max-connections "${SCALE_OUT_MAX_CONEXOES_BANCO:-10}" --kill-at "${SCALE_OUT_KILL_AT:-0.4}"
