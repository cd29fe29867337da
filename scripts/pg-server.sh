#!/usr/bin/env bash
# A private PostgreSQL server for the tests, on 127.0.0.1 only, with an ODBC
# data source "VESPOV2" that reaches it.
#
#   pg-server.sh start DIR    starts a fresh cluster on a free port and writes DIR/env
#   pg-server.sh stop DIR     stops the cluster that "start DIR" started and removes its data
#
# DIR (the build folder's "pg" folder in scripts/test.sh) receives:
#   odbcinst.ini  the ODBC drivers, for ODBCSYSINI=DIR
#   odbc.ini      the data source VESPOV2 (database "vespo"), for ODBCINI=DIR/odbc.ini
#   env           the variables the tests read, to be sourced before ctest
#   cluster       where the cluster's data is, so that "stop DIR" stops that one and no other
# Each start makes a data folder of its own in /tmp (where the postgres user can always
# reach it) and takes a port nobody listens on, between 20000 and 29999: below the
# ephemeral ports, so that a client connecting while the server is down cannot take it.
# VESPO_PG_PORT asks for one port instead. Two runs with different folders never
# touch each other's server; a cluster that an earlier "start DIR" left running is
# stopped by the next "start DIR".
set -euo pipefail

action="${1:?start or stop}"
dir="$(mkdir -p "${2:?folder}" && cd "$2" && pwd)"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
[ -x "$bin/pg_ctl" ] || { echo "PostgreSQL non installato (pacchetto postgresql)" >&2; exit 1; }
marker=vespo-pg-owner

# The server refuses to run as root: run its tools as postgres then.
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# Stops the cluster recorded in DIR/cluster, only if its data folder says it was
# made for DIR.
stop_recorded() {
  [ -f "$dir/cluster" ] || return 0
  local data
  data="$(cat "$dir/cluster")"
  if [ -n "$data" ] && [ "$(cat "$data/$marker" 2>/dev/null)" = "$dir" ]; then
    if [ -f "$data/cluster/PG_VERSION" ]; then
      as_pg "$bin/pg_ctl" -D "$data/cluster" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$data"
  fi
  rm -f "$dir/cluster" "$dir/env"
}

listening() {
  command -v ss >/dev/null && [ -n "$(ss -Hltn "sport = :$1" 2>/dev/null)" ]
}

if [ "$action" = stop ]; then
  stop_recorded
  exit 0
fi
[ "$action" = start ] || { echo "uso: $0 start|stop DIR" >&2; exit 2; }

stop_recorded
data="$(mktemp -d /tmp/vespo-pg.XXXXXXXX)"
echo "$dir" >"$data/$marker"
echo "$data" >"$dir/cluster"
chmod 700 "$data"
[ "$(id -u)" -eq 0 ] && chown -R postgres:postgres "$data"
password="$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
pwfile="$data/pwfile"
as_pg sh -c "umask 077; cat >'$pwfile'" <<<"$password"
as_pg "$bin/initdb" -D "$data/cluster" -A scram-sha-256 --pwfile="$pwfile" -U postgres -E UTF8 \
  --locale=C.UTF-8 >"$data/initdb.log" 2>&1 || { cat "$data/initdb.log" >&2; exit 1; }
rm -f "$pwfile"

# A port nobody listens on; another run may take it between the look and the start,
# so a start that fails is tried again on another port.
started=""
for attempt in $(seq 1 20); do
  port="${VESPO_PG_PORT:-$((20000 + RANDOM % 10000))}"
  if listening "$port"; then
    [ -n "${VESPO_PG_PORT:-}" ] && { echo "PostgreSQL: porta $port già in uso" >&2; exit 1; }
    continue
  fi
  # Throw-away data: durability is not wanted, speed is.
  if as_pg "$bin/pg_ctl" -D "$data/cluster" -w -l "$data/server.log" \
    -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$data -c fsync=off \
        -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" start >/dev/null 2>&1; then
    started=yes
    break
  fi
  [ -n "${VESPO_PG_PORT:-}" ] && break
done
if [ -z "$started" ]; then
  echo "PostgreSQL non avviato (porta ${VESPO_PG_PORT:-libera non trovata}):" >&2
  cat "$data/server.log" >&2 2>/dev/null || true
  exit 1
fi
PGPASSWORD="$password" "$bin/psql" -h 127.0.0.1 -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 -q \
  -c "CREATE DATABASE vespo ENCODING 'UTF8' TEMPLATE template0"

# The drivers with absolute paths, so that ODBCSYSINI can move the whole ODBC setup.
driver_dir="$(dirname "$(find /usr/lib -name psqlodbcw.so -print -quit)")"
cat >"$dir/odbcinst.ini" <<EOF2
[PostgreSQL Unicode]
Description=PostgreSQL ODBC driver (Unicode version)
Driver=$driver_dir/psqlodbcw.so
Setup=$driver_dir/libodbcpsqlS.so

[PostgreSQL ANSI]
Description=PostgreSQL ODBC driver (ANSI version)
Driver=$driver_dir/psqlodbca.so
Setup=$driver_dir/libodbcpsqlS.so
EOF2
# The registry drivers of the cross-check's tests, when installed: SQLite and Jet files.
for registry_driver in SQLite3:libsqlite3odbc.so MDBTools:libmdbodbc.so; do
  library="$(find /usr/lib -name "${registry_driver#*:}" -print -quit)"
  if [ -n "$library" ]; then
    printf '\n[%s]\nDriver=%s\n' "${registry_driver%%:*}" "$library" >>"$dir/odbcinst.ini"
  fi
done
cat >"$dir/odbc.ini" <<EOF2
[VESPOV2]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=vespo
EOF2
cat >"$dir/env" <<EOF2
export ODBCSYSINI="$dir"
export ODBCINI="$dir/odbc.ini"
export VESPO_TEST_PG_HOST=127.0.0.1
export VESPO_TEST_PG_PORT=$port
export VESPO_TEST_PG_DATABASE=vespo
export VESPO_TEST_PG_DSN=VESPOV2
export VESPO_TEST_PG_ADMIN=postgres
export VESPO_TEST_PG_ADMIN_PASSWORD=$password
EOF2
echo "PostgreSQL su 127.0.0.1:$port (dati in $data, ODBC in $dir)"
