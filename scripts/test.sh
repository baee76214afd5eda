#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite against a private
# stand-in ERP cluster that lives only for this run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

if [ -x "$root/scripts/erp-cluster.sh" ]; then
  export SYNC_ERP_STATE=${SYNC_ERP_STATE:-$root/.state/test-erp}
  "$root/scripts/erp-cluster.sh" start
  trap '"$root/scripts/erp-cluster.sh" stop' EXIT
  # shellcheck disable=SC1091
  source "$SYNC_ERP_STATE/env"
fi

cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
