#!/usr/bin/env bash
# A private PostgreSQL server for the tests, on 127.0.0.1 only, with an ODBC
# data source "VESPOV2" that reaches it.
#
#   pg-server.sh start DIR    starts a fresh cluster (a cluster left by an earlier run
#                             is stopped and removed first) and writes DIR/env
#   pg-server.sh stop DIR     stops it and removes its data
#
# DIR (the build folder's "pg" folder in scripts/test.sh) receives:
#   odbcinst.ini  the ODBC drivers, for ODBCSYSINI=DIR
#   odbc.ini      the data source VESPOV2 (database "vespo"), for ODBCINI=DIR/odbc.ini
#   env           the variables the tests read, to be sourced before ctest
# The cluster's data lives in /tmp, where the postgres user can always reach it.
# Environment: VESPO_PG_PORT (default 25432, below the ephemeral ports, so that a client
# connecting while the server is down cannot take the port for itself).
set -euo pipefail

action="${1:?start or stop}"
dir="$(mkdir -p "${2:?folder}" && cd "$2" && pwd)"
port="${VESPO_PG_PORT:-25432}"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
[ -x "$bin/pg_ctl" ] || { echo "PostgreSQL non installato (pacchetto postgresql)" >&2; exit 1; }
data="/tmp/vespo-pg-$port"

# The server refuses to run as root: run its tools as postgres then.
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_cluster() {
  if [ -f "$data/cluster/PG_VERSION" ]; then
    as_pg "$bin/pg_ctl" -D "$data/cluster" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$data"
}

if [ "$action" = stop ]; then
  stop_cluster
  exit 0
fi
[ "$action" = start ] || { echo "uso: $0 start|stop DIR" >&2; exit 2; }

stop_cluster
install -d -m 700 "$data"
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$data"
password="$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
pwfile="$data/pwfile"
printf '%s\n' "$password" >"$pwfile"
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$pwfile"
as_pg "$bin/initdb" -D "$data/cluster" -A scram-sha-256 --pwfile="$pwfile" -U postgres -E UTF8 \
  --locale=C.UTF-8 >"$data/initdb.log" 2>&1 || { cat "$data/initdb.log" >&2; exit 1; }
rm -f "$pwfile"
# Throw-away data: durability is not wanted, speed is.
as_pg "$bin/pg_ctl" -D "$data/cluster" -w -l "$data/server.log" \
  -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$data -c fsync=off \
      -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" start >/dev/null \
  || { cat "$data/server.log" >&2; exit 1; }
PGPASSWORD="$password" "$bin/psql" -h 127.0.0.1 -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 -q \
  -c "CREATE DATABASE vespo ENCODING 'UTF8' TEMPLATE template0"

# The drivers with absolute paths, so that ODBCSYSINI can move the whole ODBC setup.
driver_dir="$(dirname "$(find /usr/lib -name psqlodbcw.so -print -quit)")"
cat >"$dir/odbcinst.ini" <<EOF
[PostgreSQL Unicode]
Description=PostgreSQL ODBC driver (Unicode version)
Driver=$driver_dir/psqlodbcw.so
Setup=$driver_dir/libodbcpsqlS.so

[PostgreSQL ANSI]
Description=PostgreSQL ODBC driver (ANSI version)
Driver=$driver_dir/psqlodbca.so
Setup=$driver_dir/libodbcpsqlS.so
EOF
cat >"$dir/odbc.ini" <<EOF
[VESPOV2]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=vespo
EOF
cat >"$dir/env" <<EOF
export ODBCSYSINI="$dir"
export ODBCINI="$dir/odbc.ini"
export VESPO_TEST_PG_HOST=127.0.0.1
export VESPO_TEST_PG_PORT=$port
export VESPO_TEST_PG_DATABASE=vespo
export VESPO_TEST_PG_DSN=VESPOV2
export VESPO_TEST_PG_ADMIN=postgres
export VESPO_TEST_PG_ADMIN_PASSWORD=$password
EOF
echo "PostgreSQL su 127.0.0.1:$port (dati in $data, ODBC in $dir)"
