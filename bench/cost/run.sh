#!/usr/bin/env bash
# The fixed cost of a call, against two outside anchors on the same machine and the same work, run
# alternately round after round (not run by CI):
#   - EchoString against nginx answering the same bytes: 1 connection; 64 connections on one session;
#     64 connections each with its own session (wrk, one thread per connection so each keeps its own);
#   - a 1-row and a 500-row page of the module list against pgbench running the same translated
#     statement on the same database, prepared as the server's connection keeps a query it runs again
#     (-M prepared), and the 500-row page against bare_fetch, which prepares that statement once
#     through the same ODBC driver and fetches its rows as a data-access layer could at best.
# Prints each ratio as min / median / max over the rounds: server/nginx in requests per second
# (higher is better), server/pgbench in time per call (lower is better).
#
#   bench/cost/run.sh [build dir] [seconds per run] [rounds]
#
# Needs the built targets rpc_bench_server, list_statement and bare_fetch; installs nginx, wrk and pgbench from
# Debian when missing; starts the stand-in cluster of $SYNC_ERP_STATE (default .state/cost-bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
seconds=${2:-5}
rounds=${3:-3}
http=${HTTP_PORT:-18411}
nginx_port=$((http + 2))

need() {  # <command> <debian package>
  command -v "$1" >/dev/null 2>&1 && return
  local sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$2" >/dev/null
}
need wrk wrk
need pgbench postgresql-contrib
need nginx nginx-light
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

export SYNC_ERP_STATE=${SYNC_ERP_STATE:-$root/.state/cost-bench}
"$root/scripts/erp-cluster.sh" start >/dev/null
# shellcheck disable=SC1091
source "$SYNC_ERP_STATE/env"

work=$(mktemp -d)
chmod 755 "$work"
bench_db=cost_bench_$$
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  "$root/scripts/erp-cluster.sh" dropdb "$bench_db" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The module list's fixture of bench/lists: 4 operators x 300 modules, with statistics.
"$root/scripts/erp-cluster.sh" createdb "$bench_db" >/dev/null
"$root/scripts/erp-cluster.sh" psql -d "$bench_db" -c "
  INSERT INTO operador (cd_operador, no_operador, ao_mobile, ao_ativo)
    SELECT g, 'Operador ' || g, 'S', 'S' FROM generate_series(1, 4) g;
  INSERT INTO modulo_mobile (cd_modulo_mobile, descricao)
    SELECT g, 'Módulo ' || lpad(g::text, 4, '0') FROM generate_series(1, 300) g;
  INSERT INTO operador_modulo_mobile (cd_operador, cd_modulo_mobile)
    SELECT 1 + g % 4, g FROM generate_series(1, 300) g;
  ANALYZE;"
database="Driver={PostgreSQL Unicode};Server=$SYNC_ERP_HOST;Port=$SYNC_ERP_PORT;Database=$bench_db;Uid=$SYNC_ERP_USER;Pwd=$SYNC_ERP_PASSWORD;"

mkdir -p "$work/home"
"$build/bench/rpc/rpc_bench_server" "$http" $((http + 1)) "$database" "$work/home" > "$work/server.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do grep -q listening "$work/server.log" 2>/dev/null && break; sleep 0.05; done
grep -q listening "$work/server.log" || { cat "$work/server.log" >&2; exit 1; }

base=http://127.0.0.1:$http
echo_path=/datasnap/rest/TServerMethods1/EchoString/abc/
list_path() { echo "/datasnap/rest/TServerMethods1/GetJSONListaModulo/01%2F01%2F2024/1/I/$1/$2/"; }
session=$(curl -s -D - -o /dev/null "$base$echo_path" | tr -d '\r' | sed -n 's/^[Pp]ragma: dssession=\([0-9a-f]*\).*/\1/p')

# nginx answers EchoString's exact body and content type.
body=$(curl -s -H "Pragma: dssession=$session" "$base$echo_path")
mkdir -p "$work/nginx"
cat > "$work/nginx/nginx.conf" <<NGINX
worker_processes 2;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/nginx;
  proxy_temp_path $work/nginx;
  fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx;
  scgi_temp_path $work/nginx;
  keepalive_requests 100000000;
  server {
    listen 127.0.0.1:$nginx_port;
    location / {
      default_type "application/json; charset=UTF-8";
      return 200 '$body';
    }
  }
}
NGINX
"$nginx_bin" -c "$work/nginx/nginx.conf" -p "$work/nginx" &
pids+=("$!")
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$nginx_port/" && break; sleep 0.05; done

# One session per wrk thread: the first answer's session is sent on every later request.
cat > "$work/sessions.lua" <<'LUA'
local session = nil
request = function()
  if session then return wrk.format(nil, nil, {["Pragma"] = "dssession=" .. session}) end
  return wrk.format()
end
response = function(status, headers, body)
  if session == nil then
    local pragma = headers["Pragma"] or headers["pragma"]
    if pragma then session = pragma:match("dssession=(%x+)") end
  end
end
LUA

rps() {  # <wrk arguments...>: requests per second
  wrk "$@" | awk '/Requests\/sec/ {print $2}'
}
pgbench_tps() {  # <statement file> <clients>
  PGPASSWORD=$SYNC_ERP_PASSWORD pgbench -n -M prepared -h "$SYNC_ERP_HOST" -p "$SYNC_ERP_PORT" -U "$SYNC_ERP_USER" \
    -f "$1" -c "$2" -j "$2" -T "$seconds" "$bench_db" 2>/dev/null | awk '/^tps/ {print $3}'
}
"$build/bench/lists/list_statement" 1 1 > "$work/one.sql"
"$build/bench/lists/list_statement" 1 500 > "$work/page.sql"
for p in "1 1" "1 500"; do  # both answer before the runs (warm session, database connection)
  curl -sf -o /dev/null -H "Pragma: dssession=$session" "$base$(list_path $p)" || { echo "list call failed" >&2; exit 1; }
done

declare -A ratios
add() { ratios[$1]="${ratios[$1]:-} $2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
header=(-H "Pragma: dssession=$session")
for round in $(seq "$rounds"); do
  a=$(rps -t1 -c1 -d"${seconds}s" "${header[@]}" "$base$echo_path")
  b=$(rps -t1 -c1 -d"${seconds}s" "http://127.0.0.1:$nginx_port$echo_path")
  add "EchoString 1 connection, server/nginx req/s" "$(ratio "$a" "$b")"; echo "round $round: echo c1 $a vs nginx $b req/s"
  a=$(rps -t2 -c64 -d"${seconds}s" "${header[@]}" "$base$echo_path")
  b=$(rps -t2 -c64 -d"${seconds}s" "http://127.0.0.1:$nginx_port$echo_path")
  add "EchoString 64 connections 1 session, server/nginx req/s" "$(ratio "$a" "$b")"; echo "round $round: echo c64 s1 $a vs nginx $b req/s"
  a=$(rps -t64 -c64 -d"${seconds}s" -s "$work/sessions.lua" "$base$echo_path")
  b=$(rps -t64 -c64 -d"${seconds}s" -s "$work/sessions.lua" "http://127.0.0.1:$nginx_port$echo_path")
  add "EchoString 64 connections 64 sessions, server/nginx req/s" "$(ratio "$a" "$b")"; echo "round $round: echo c64 s64 $a vs nginx $b req/s"
  a=$(rps -t1 -c1 -d"${seconds}s" "${header[@]}" "$base$(list_path 1 1)")
  b=$(pgbench_tps "$work/one.sql" 1)
  add "1-row list, server/pgbench time per call" "$(ratio "$b" "$a")"; echo "round $round: 1-row list $a vs pgbench $b calls/s"
  a=$(rps -t1 -c1 -d"${seconds}s" "${header[@]}" "$base$(list_path 1 500)")
  b=$(pgbench_tps "$work/page.sql" 1)
  add "500-row page, server/pgbench time per call" "$(ratio "$b" "$a")"; echo "round $round: 500-row page $a vs pgbench $b calls/s"
  c=$("$build/bench/lists/bare_fetch" "$database" "$work/page.sql" "$seconds")
  add "500-row page, server/bare fetch time per call" "$(ratio "$c" "$a")"; echo "round $round: 500-row page $a vs bare fetch $c calls/s"
done

echo
printf '%-58s %7s %7s %7s\n' "ratio over $rounds rounds of ${seconds}s" min median max
for name in "EchoString 1 connection, server/nginx req/s" "EchoString 64 connections 1 session, server/nginx req/s" \
  "EchoString 64 connections 64 sessions, server/nginx req/s" "1-row list, server/pgbench time per call" \
  "500-row page, server/pgbench time per call" "500-row page, server/bare fetch time per call"; do
  # shellcheck disable=SC2086
  printf '%-58s %s\n' "$name" "$(printf '%s\n' ${ratios[$name]} | sort -g | awk '{v[NR]=$1} END {printf "%7s %7s %7s", v[1], v[int((NR+1)/2)], v[NR]}')"
done
