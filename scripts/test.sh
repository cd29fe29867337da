#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: the database tests run on
# the local database and, through ODBC, on a private PostgreSQL server that is
# started here on 127.0.0.1 and stopped at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
bash "$root/scripts/pg-server.sh" start "$build/pg"
trap 'bash "$root/scripts/pg-server.sh" stop "$build/pg"' EXIT
# shellcheck disable=SC1091
source "$build/pg/env"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
