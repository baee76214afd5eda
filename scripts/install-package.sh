#!/usr/bin/env bash
# Builds the server and its Debian package, and installs the package on this machine (as root):
# the binary under /usr/lib/sync-service, the unit SyncService_Calvet.service, the system account
# sync-service and its home /var/lib/sync-service. docs/deploy.md tells what to do next.
#
#   scripts/install-package.sh            build (into build/, BUILD_DIR overrides), package, install
#   scripts/install-package.sh FILE.deb   install a package made before
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
[ "$(id -u)" = 0 ] || { echo "install-package: run as root" >&2; exit 1; }

if [ $# -ge 1 ]; then
  deb=$1
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
  cmake --build "$build" -j "$(nproc)" --target sync_service_exe sync_package_unit
  (cd "$build" && cpack -G DEB --config CPackConfig.cmake -B "$build/package" >/dev/null)
  deb=$(ls -t "$build"/package/sync-service_*.deb | head -1)
fi
echo "install-package: installing $deb"
# dpkg installs the package; apt brings the dependencies that were missing, from Debian's registry.
if ! dpkg -i "$deb"; then
  apt-get install -f -y --no-install-recommends
fi
echo "install-package: done; write /var/lib/sync-service/Korvylk32.dll (docs/deploy.md), then"
echo "  systemctl enable --now SyncService_Calvet"
