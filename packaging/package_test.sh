#!/usr/bin/env bash
# The Debian package as an administrator gets it: made by CPack from the server already built, its
# contents and control data, its unit as systemd reads it, and its binary started from the extracted
# tree, as an unprivileged account, with a configuration written as docs/deploy.md says
# (authentication and TLS on): the plain credentials are enciphered at the first start, a call
# without them gets 401 and one with them 200.
#
#   package_test.sh BUILD_DIR SOURCE_DIR [CPACK]      (the stand-in ERP's SYNC_ERP_* variables set)
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
cpack=${3:-cpack}
export SYNC_ERP_STATE=${SYNC_ERP_STATE:?the stand-in ERP is not running (scripts/erp-cluster.sh start)}

work=$(mktemp -d)
database=pkg_$$_$RANDOM
server=
cleanup() {
  if [ -n "$server" ] && kill -0 "$server" 2>/dev/null; then kill -KILL "$server"; wait "$server" 2>/dev/null || true; fi
  "$source_dir/scripts/erp-cluster.sh" dropdb "$database" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package_test: $*" >&2
  exit 1
}
contains() { grep -qF -- "$2" <<<"$1" || fail "$3: \"$2\" missing in: $1"; }

# 1. The package, from the binary the build made.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack failed"
}
deb=$(ls "$work"/out/*.deb)
binary=usr/lib/sync-service/sync_service
unit=usr/lib/systemd/system/SyncService_Calvet.service

# 2. Contents: root's files, the binary executable and stripped, nothing under /etc or /var (the
# home folder is made by postinst and survives upgrades).
contents=$(dpkg-deb -c "$deb")
grep -qE "^-rwxr-xr-x root/root .* \./$binary$" <<<"$contents" || fail "no executable ./$binary in: $contents"
grep -qE "^-rw-r--r-- root/root .* \./$unit$" <<<"$contents" || fail "no unit ./$unit in: $contents"
if grep -qE " \./(etc|var)/" <<<"$contents"; then fail "files outside /usr: $contents"; fi

# 3. Control data: every library the binary links comes from a declared dependency, and the
# maintainer scripts are there and parse.
[ "$(dpkg-deb -f "$deb" Package)" = sync-service ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
depended=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
dpkg-deb -x "$deb" "$work/root"
if readelf -S "$work/root/$binary" | grep -q "\.debug_info"; then fail "the packaged binary is not stripped"; fi
for library in $(ldd "$work/root/$binary" | awk '$3 ~ /^\// {print $3}'); do
  owner=$(dpkg -S "$(readlink -f "$library")" 2>/dev/null | head -1 | cut -d: -f1) ||
    owner=$(dpkg -S "$library" | head -1 | cut -d: -f1)
  [ -n "$owner" ] || fail "no Debian package owns $library"
  grep -qxF -- "$owner" <<<"$depended" || fail "$library comes from $owner, not in Depends: $depends"
done
# The server allocates with jemalloc, which nothing calls by name: a linker that drops unused
# libraries would leave glibc's malloc in its place without a word.
ldd "$work/root/$binary" | grep -q 'libjemalloc\.so' || fail "the binary does not link jemalloc"
for package in fonts-liberation unixodbc adduser; do
  grep -qxF -- "$package" <<<"$depended" || fail "$package not in Depends: $depends"
done
info=$(dpkg-deb -I "$deb")
mkdir "$work/control"
dpkg-deb -e "$deb" "$work/control"
for script in postinst prerm postrm; do
  contains "$info" " $script" "control scripts"
  [ -x "$work/control/$script" ] || fail "$script not executable"
  sh -n "$work/control/$script" || fail "$script does not parse"
done
contains "$(cat "$work/control/postinst")" "adduser --system" "postinst"

# 4. The unit, as systemd reads it from the installed tree (the system's own units beside it): it
# starts the packaged binary on the package's home folder as the package's account, sandboxed.
cp -an /usr/lib/systemd/system/. "$work/root/usr/lib/systemd/system/"
verify=$(systemd-analyze verify --root="$work/root" "/$unit" 2>&1) || fail "systemd-analyze verify: $verify"
if grep -q "SyncService_Calvet.service:" <<<"$verify"; then fail "systemd-analyze verify: $verify"; fi
text=$(cat "$work/root/$unit")
for line in "ExecStart=\"/$binary\" --home \"/var/lib/sync-service\"" "WorkingDirectory=/var/lib/sync-service" \
  "User=sync-service" "Restart=on-failure" "AmbientCapabilities=CAP_NET_BIND_SERVICE" "NoNewPrivileges=yes" \
  "ProtectSystem=strict" "ReadWritePaths=\"/var/lib/sync-service\"" "PrivateTmp=yes" "WantedBy=multi-user.target"; do
  grep -qxF -- "$line" <<<"$text" || fail "unit line \"$line\" missing in: $text"
done

# 5. The packaged binary on a home folder prepared as docs/deploy.md says, as an unprivileged
# account when the test runs as root (the package's account stands for it).
"$source_dir/scripts/erp-cluster.sh" createdb "$database" >/dev/null
# shellcheck disable=SC1091
source "$SYNC_ERP_STATE/env"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
http_port=$(free_port)
tcp_port=$(free_port)
home="$work/home"
mkdir -m 0700 "$home"
chmod 0755 "$work"
(
  cd "$home"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 -subj /CN=localhost \
    -keyout tls.key -out tls.crt 2>/dev/null
)
# The file of docs/deploy.md (section 3) with this machine's database, free ports and an ERP folder
# of the test's own; the authentication and TLS lines as the document writes them.
deploy_config=$(awk '/^## 3\./ { section = 1 } section && /^```ini$/ { inside = 1; next } inside && /^```$/ { exit } inside' \
  "$source_dir/docs/deploy.md")
setting() { awk -v wanted="$1" -v key="$2" '/^\[/ { section = $0 } section == wanted && index($0, key "=") == 1 {
  print substr($0, length(key) + 2) }' <<<"$deploy_config"; }
rpc_user=$(setting "[RPC]" USUARIO)
rpc_password=$(setting "[RPC]" SENHA)
[ -n "$rpc_user" ] && [ -n "$rpc_password" ] && [ "$(setting "[RPC]" CERTIFICADO_TLS)" = tls.crt ] ||
  fail "docs/deploy.md shows no configuration with authentication and TLS: $deploy_config"
mkdir "$work/erp"
user=$SYNC_ERP_USER password=$SYNC_ERP_PASSWORD http=$http_port tcp=$tcp_port erp="$work/erp" \
  server="Driver={PostgreSQL Unicode};Server=$SYNC_ERP_HOST;Port=$SYNC_ERP_PORT;Database=$database;" \
  awk '/^\[/ { section = $0; print; next }
    section == "[CONEXAO]" && /^USUARIO=/ { print "USUARIO=" ENVIRON["user"]; next }
    section == "[CONEXAO]" && /^PASS=/ { print "PASS=" ENVIRON["password"]; next }
    section == "[CONEXAO]" && /^SERVER=/ { print "SERVER=" ENVIRON["server"]; next }
    section == "[SINCRONISMO]" && /^PORTA_SINCRONISMO=/ { print "PORTA_SINCRONISMO=" ENVIRON["http"]; next }
    section == "[SERVICO]" && /^PORTA_TCP=/ { print "PORTA_TCP=" ENVIRON["tcp"]; next }
    section == "[PASTAS_ERP]" && /=/ { print substr($0, 1, index($0, "=")) ENVIRON["erp"]; next }
    { print }' <<<"$deploy_config" >"$home/Korvylk32.dll"
chmod 0600 "$home/Korvylk32.dll" "$home/tls.key"
run_as=()
if [ "$(id -u)" = 0 ]; then
  chown -R nobody:nogroup "$home"
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
cd "$home"
setsid "${run_as[@]}" "$work/root/$binary" --home "$home" </dev/null >/dev/null 2>"$work/stderr" &
server=$!

status() { curl -s -o /dev/null -w '%{http_code}' --cacert "$home/tls.crt" --resolve "localhost:$http_port:127.0.0.1" "$@" || true; }
tls_url="https://localhost:$http_port/datasnap/rest/TServerMethods1/GetJSONListaModulo/x/x/T/0/0/"
for _ in $(seq 1 300); do
  [ "$(status "$tls_url")" != 000 ] && break
  kill -0 "$server" 2>/dev/null || fail "the server ended: $(cat "$work/stderr")"
  sleep 0.1
done
[ "$(status "$tls_url")" = 401 ] || fail "without credentials: $(status "$tls_url"), expected 401"
[ "$(status -u "$rpc_user:$rpc_password" "$tls_url")" = 200 ] || fail "with the credentials: not 200"
[ "$(status -u "$rpc_user:outra" "$tls_url")" = 401 ] || fail "a wrong password is not 401"
plain=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$http_port/" || true)
[ "$plain" != 200 ] && [ "$plain" != 401 ] || fail "plain HTTP answered $plain on the TLS port"

# The plain credentials were enciphered in place, the file still the account's alone.
config=$(cat "$home/Korvylk32.dll")
for secret in "SENHA=" "$rpc_password" "USUARIO=$rpc_user" "PASS=$SYNC_ERP_PASSWORD" "[CONEXAO]"; do
  if grep -qF -- "$secret" <<<"$config"; then fail "\"$secret\" still in clear in: $config"; fi
done
contains "$config" "CERTIFICADO_TLS=tls.crt" "the other [RPC] settings"
[ "$(stat -c %a "$home/Korvylk32.dll")" = 600 ] || fail "configuration mode $(stat -c %a "$home/Korvylk32.dll")"
log=$(cat "$home"/LOG/*.txt)
contains "$log" "HTTPS na porta $http_port, TCP com TLS na porta $tcp_port; autenticação exigida" "start-up log"

kill -TERM "$server"
code=0
wait "$server" || code=$?
server=
[ "$code" = 0 ] || fail "SIGTERM ended the server with $code: $(cat "$work/stderr")"
echo "package_test: $(basename "$deb") ok"
