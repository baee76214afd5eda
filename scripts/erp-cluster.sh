#!/usr/bin/env bash
# The stand-in ERP: a private PostgreSQL 15 + orafce cluster that tests and the demo run against.
#
#   erp-cluster.sh start          init (first time), start, (re)load the template; writes $SYNC_ERP_STATE/env
#   erp-cluster.sh stop           stop the cluster (harmless when it is not running)
#   erp-cluster.sh status         "running on port N" (exit 0) or "stopped" (exit 3)
#   erp-cluster.sh createdb NAME  create database NAME from the template
#   erp-cluster.sh dropdb NAME    drop database NAME (connections are ended)
#   erp-cluster.sh reload         rebuild the template from erp/*.sql even when unchanged
#   erp-cluster.sh psql [ARGS]    psql as the ERP user (default database: the template is not
#                                 connectable, so pass -d NAME)
#
# Roles: the cluster's administrator "erp_admin" (its password is made at random into
# $SYNC_ERP_STATE/admin-password) and the ERP user "erp" (password "erp", or $SYNC_ERP_PASSWORD at the
# first start), an ordinary role: it owns its schema and the databases it creates, may end the other
# sessions of a database it drops, and has no file or server-program rights, as the ERP's application
# user in production. It is a superuser only while the
# template is loaded (orafce and the event trigger of erp/00_conventions.sql need one), so that it owns
# every object of the schema. A cluster made before the administrator role existed is made anew.
#
# State lives in $SYNC_ERP_STATE (default <repo>/.state/erp): data/ and data.log (the cluster and its
# server log; both under /var/tmp instead when the postgres user cannot reach the state folder), port,
# template.hash, env. No system service is used; works as root (through runuser -u postgres) or as any other user.
# The template database is rebuilt whenever the contents of erp/*.sql change (hash check): the files
# are loaded in sorted file-name order, each one in its own transaction, stopping at the first error.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
state=${SYNC_ERP_STATE:-$root/.state/erp}
pgbin=${SYNC_PG_BIN:-/usr/lib/postgresql/15/bin}
erp_user=erp
erp_password=${SYNC_ERP_PASSWORD:-erp}
admin_user=erp_admin
template=erp_template

die() { echo "erp-cluster: $*" >&2; exit 1; }
[ -x "$pgbin/pg_ctl" ] || die "PostgreSQL 15 is not installed ($pgbin/pg_ctl missing); run scripts/setup.sh"

mkdir -p "$state"
state=$(cd "$state" && pwd)

as_pg() {  # run a server program as the cluster's owner
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

data_dir() {
  if [ -f "$state/datadir" ]; then cat "$state/datadir"; return; fi
  local d="$state/data"
  if [ "$(id -u)" = 0 ] && ! runuser -u postgres -- test -x "$state" 2>/dev/null; then
    # The postgres user cannot reach the state folder (e.g. a repository under /root).
    d="/var/tmp/sync-erp-$(printf '%s' "$state" | sha256sum | cut -c1-16)"
  fi
  echo "$d" > "$state/datadir"
  echo "$d"
}

server_timezone() {
  if [ -n "${TZ:-}" ]; then echo "${TZ#:}"; return; fi
  if [ -f /etc/timezone ]; then head -n1 /etc/timezone; return; fi
  local link; link=$(readlink -f /etc/localtime 2>/dev/null || true)
  case "$link" in */zoneinfo/*) echo "${link#*/zoneinfo/}" ;; *) echo UTC ;; esac
}

locale_or_fallback() {
  if locale -a 2>/dev/null | grep -qix 'pt_BR\.utf8'; then
    echo pt_BR.UTF-8
  else
    echo "erp-cluster: warning: locale pt_BR.UTF-8 missing (run scripts/setup.sh); TO_CHAR masks with G/D will not be Brazilian" >&2
    echo C.UTF-8
  fi
}

is_running() {
  local d; d=$(data_dir)
  [ -f "$d/PG_VERSION" ] && as_pg "$pgbin/pg_ctl" -D "$d" status >/dev/null 2>&1
}

port_free() {  # nothing listens on 127.0.0.1:$1
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

psql_as() {  # psql as role $1 with password $2 over TCP
  local user=$1 password=$2
  shift 2
  PGOPTIONS="-c client_min_messages=warning" PGPASSWORD=$password PGCONNECT_TIMEOUT=10 "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 \
    -h 127.0.0.1 -p "$(cat "$state/port")" -U "$user" "$@"
}
psql_erp() { psql_as "$erp_user" "$erp_password" "$@"; }
psql_admin() { psql_as "$admin_user" "$(cat "$state/admin-password")" "$@"; }

# The ERP user: an ordinary role that may create databases (one per test, from the template) and
# end the other sessions of a database it drops.
ensure_erp_role() {
  psql_admin -d postgres -v erp_user="$erp_user" -v erp_password="$erp_password" <<'SQL'
SELECT format('CREATE ROLE %I LOGIN', :'erp_user')
  WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'erp_user') \gexec
SELECT format('ALTER ROLE %I LOGIN NOSUPERUSER CREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS PASSWORD %L',
              :'erp_user', :'erp_password') \gexec
-- Dropping a test database ends the sessions still in it, autovacuum's workers among them.
SELECT format('GRANT pg_signal_backend TO %I', :'erp_user') \gexec
SQL
}

init_cluster() {
  local d=$1 loc tz
  loc=$(locale_or_fallback)
  tz=$(server_timezone)
  mkdir -p "$d"
  [ "$(id -u)" = 0 ] && chown postgres: "$d" && chmod 700 "$d"
  local pw; pw=$(mktemp)
  (umask 077; head -c 24 /dev/urandom | base64 | tr -d '/+=' > "$state/admin-password")
  cp "$state/admin-password" "$pw"
  chmod 644 "$pw"
  as_pg "$pgbin/initdb" -D "$d" -U "$admin_user" --pwfile="$pw" --auth=scram-sha-256 \
    --encoding=UTF8 --locale="$loc" --lc-messages=C >"$state/initdb.log" 2>&1 \
    || { rm -f "$pw"; cat "$state/initdb.log" >&2; die "initdb failed"; }
  rm -f "$pw"
  cat >> "$d/postgresql.conf" <<EOF

# --- stand-in ERP (scripts/erp-cluster.sh) ---
listen_addresses = '127.0.0.1'
unix_socket_directories = ''
max_connections = 256
shared_buffers = 128MB
fsync = off
synchronous_commit = off
full_page_writes = off
wal_level = minimal
max_wal_senders = 0
checkpoint_timeout = 30min
max_wal_size = 2GB
timezone = '$tz'
log_timezone = '$tz'
orafce.timezone = '$tz'
datestyle = 'ISO, DMY'
lc_messages = 'C'
EOF
  cat > "$d/pg_hba.conf" <<EOF
host all all 127.0.0.1/32 scram-sha-256
EOF
}

start_server() {
  local d=$1 port tries=0
  port=$(cat "$state/port" 2>/dev/null || true)
  if [ -z "$port" ]; then
    port=$(( 20000 + $(printf '%s' "$state" | cksum | cut -d' ' -f1) % 20000 ))
  fi
  while :; do
    while ! port_free "$port"; do port=$(( port + 1 )); done
    echo "$port" > "$state/port"
    touch "$d.log"
    if [ "$(id -u)" = 0 ]; then chown postgres: "$d.log"; fi
    # 9>&-: the server must not inherit the lock file descriptor of "start".
    if as_pg "$pgbin/pg_ctl" -D "$d" -l "$d.log" -w -t 60 -o "-p $port" start >/dev/null 2>&1 9>&-; then
      return 0
    fi
    tries=$(( tries + 1 ))
    [ $tries -lt 5 ] || { tail -n 20 "$d.log" >&2 || true; die "the cluster did not start"; }
    port=$(( port + 1 ))
  done
}

erp_hash() {
  ( cat "$0"; cd "$root/erp" && for f in $(ls -1 -- *.sql 2>/dev/null | LC_ALL=C sort); do echo "== $f"; cat -- "$f"; done ) \
    | sha256sum | cut -c1-64
}

template_exists() {
  [ "$(psql_erp -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname = '$template'")" = 1 ]
}

build_template() {
  local tz building=${template}_building
  tz=$(server_timezone)
  psql_admin -d postgres -c "DROP DATABASE IF EXISTS $building WITH (FORCE)"
  psql_admin -d postgres -c "CREATE DATABASE $building OWNER $erp_user TEMPLATE template0"
  # The ERP user loads the schema, so that it owns every object of it; the rights it needs for that
  # alone are taken back whatever happens.
  trap 'psql_admin -d postgres -c "ALTER ROLE $erp_user NOSUPERUSER" >/dev/null 2>&1 || true' EXIT
  psql_admin -d postgres -c "ALTER ROLE $erp_user SUPERUSER"
  psql_erp -d "$building" -c "CREATE EXTENSION IF NOT EXISTS orafce" \
    -c "CREATE SCHEMA IF NOT EXISTS $erp_user AUTHORIZATION $erp_user"
  # Role settings reach every database created from the template (database settings would not).
  # jit: the stand-in's tables have no statistics, so the planner's estimates are large enough to
  # JIT-compile small statements (a second and more per call); Oracle has no such step.
  # nls_date_format: Oracle's default for territory BRAZIL is DD/MM/RR, shown as DD/MM/YY (orafce has
  # no RR in TO_CHAR); it is what TO_CHAR(date) without a mask gives.
  # random_page_cost 1.1: the stand-in's tables live in memory, as the ERP's hot tables do in its buffer
  # cache; with the disk default a key lookup looks dearer than scanning a small table, so a correlated
  # subquery (the module list's access check) scanned its table once per row where Oracle uses the key.
  # enable_hashagg off: Oracle finds the distinct rows of a UNION by sorting them, so a UNION without
  # ORDER BY (the order history's) answers in the order of its columns; hashed, the rows came out in an
  # order that moved with the values (the fixtures' dates moved it from one day to the next), and so
  # did the statements run per row.
  psql_admin -d postgres -c "ALTER ROLE $erp_user SET search_path = \"\$user\", oracle, pg_catalog, public" \
    -c "ALTER ROLE $erp_user SET orafce.timezone = '$tz'" \
    -c "ALTER ROLE $erp_user SET orafce.nls_date_format = 'DD/MM/YY'" \
    -c "ALTER ROLE $erp_user SET jit = off" \
    -c "ALTER ROLE $erp_user SET random_page_cost = 1.1" \
    -c "ALTER ROLE $erp_user SET enable_hashagg = off"
  local f
  for f in $(cd "$root/erp" && ls -1 -- *.sql 2>/dev/null | LC_ALL=C sort); do
    if ! psql_erp -d "$building" -1 -f "$root/erp/$f" >"$state/load.log" 2>&1; then
      cat "$state/load.log" >&2
      die "loading erp/$f into the template failed"
    fi
  done
  # Statistics of the loaded schema: a database made from the template then plans by the pages its
  # fixture fills, not by the planner's guess for a table never analysed.
  psql_erp -d "$building" -c "ANALYZE"
  psql_admin -d postgres -c "ALTER ROLE $erp_user NOSUPERUSER"
  trap - EXIT
  psql_admin -d postgres -c "UPDATE pg_database SET datistemplate = false WHERE datname = '$template'" \
    -c "DROP DATABASE IF EXISTS $template WITH (FORCE)" \
    -c "ALTER DATABASE $building RENAME TO $template" \
    -c "ALTER DATABASE $template WITH IS_TEMPLATE true ALLOW_CONNECTIONS false"
}

write_env() {
  cat > "$state/env" <<EOF
export SYNC_ERP_HOST=127.0.0.1
export SYNC_ERP_PORT=$(cat "$state/port")
export SYNC_ERP_USER=$erp_user
export SYNC_ERP_PASSWORD=$erp_password
export SYNC_ERP_TEMPLATE=$template
export SYNC_ERP_STATE=$state
EOF
}

ident_ok() { [[ "$1" =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || die "invalid database name: $1"; }

cmd=${1:-}
case "$cmd" in
  start)
    exec 9>"$state/lock"
    flock 9
    d=$(data_dir)
    if [ -f "$d/PG_VERSION" ] && [ ! -s "$state/admin-password" ]; then
      # Made when the ERP user was the cluster's superuser: made anew with the administrator role.
      echo "erp-cluster: the cluster predates its administrator role; making it anew" >&2
      if is_running; then as_pg "$pgbin/pg_ctl" -D "$d" -m fast -w stop >/dev/null; fi
      rm -rf -- "$d"
      rm -f "$state/template.hash"
    fi
    [ -f "$d/PG_VERSION" ] || init_cluster "$d"
    if ! is_running; then
      start_server "$d"
      ensure_erp_role
      # Nothing can be using the cluster yet: drop per-test databases left by crashed test runs.
      for stale in $(psql_admin -d postgres -tAc "SELECT datname FROM pg_database WHERE datname ~ '^t_[0-9]+_[0-9]+_[0-9a-f]+(_late)?\$'"); do
        psql_admin -d postgres -c "DROP DATABASE IF EXISTS $stale WITH (FORCE)" >/dev/null || true
      done
    fi
    h=$(erp_hash)
    if [ "$(cat "$state/template.hash" 2>/dev/null || true)" != "$h" ] || ! template_exists; then
      build_template
      echo "$h" > "$state/template.hash"
    fi
    write_env
    echo "erp-cluster: running on 127.0.0.1:$(cat "$state/port"), template $template ($state)"
    ;;
  stop)
    d=$(data_dir)
    if is_running; then as_pg "$pgbin/pg_ctl" -D "$d" -m fast -w stop >/dev/null; fi
    echo "erp-cluster: stopped"
    ;;
  status)
    if is_running; then echo "running on port $(cat "$state/port")"; else echo "stopped"; exit 3; fi
    ;;
  createdb)
    [ $# -eq 2 ] || die "usage: $0 createdb NAME"
    ident_ok "$2"
    psql_erp -d postgres -c "CREATE DATABASE $2 TEMPLATE $template STRATEGY FILE_COPY"
    ;;
  dropdb)
    [ $# -eq 2 ] || die "usage: $0 dropdb NAME"
    ident_ok "$2"
    psql_erp -d postgres -c "DROP DATABASE IF EXISTS $2 WITH (FORCE)"
    ;;
  reload)
    exec 9>"$state/lock"
    flock 9
    is_running || die "the cluster is not running"
    build_template
    erp_hash > "$state/template.hash"
    ;;
  psql)
    shift
    psql_erp "$@"
    ;;
  *)
    die "usage: $0 start|stop|status|createdb NAME|dropdb NAME|reload|psql [ARGS]"
    ;;
esac
