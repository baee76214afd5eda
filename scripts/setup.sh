#!/usr/bin/env bash
# Installs everything the server, its tests and its demo need on a Debian 12 machine.
# Idempotent: packages already present are not fetched again.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  unixodbc unixodbc-dev odbc-postgresql
  postgresql-15 postgresql-15-orafce
  libboost-dev libboost-system-dev rapidjson-dev libssl-dev zlib1g-dev libsqlite3-dev libjemalloc-dev
  libhpdf-dev libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev
  fonts-liberation fonts-dejavu-core poppler-utils
  locales wrk openssl curl haproxy
  systemd
  chromium python3-prometheus-client
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Brazilian number and date formats for the stand-in ERP (TO_CHAR with G/D separators).
if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf8$'; then
  sed -i 's/^# *\(pt_BR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
# Debian registers psqlODBC with CommLog=1, which leaves a communication log in /tmp for every
# process that connects; the stand-in needs none.
if [ -f /etc/odbcinst.ini ] && grep -q '^CommLog=1' /etc/odbcinst.ini; then
  sed -i 's/^CommLog=1/CommLog=0/' /etc/odbcinst.ini
fi
echo "setup: done"
