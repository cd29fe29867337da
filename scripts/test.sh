#!/usr/bin/env bash
# Installs what is needed, checks the includes between layers, builds with warnings
# as errors and runs every test: the database tests run on the local database and,
# through ODBC, on a private PostgreSQL server started here (scripts/pg-server.sh,
# a free port and a data folder of its own) and stopped at the end. Then a second
# build with the address and undefined-behaviour sanitizers runs the tests that need
# no server. After the normal build the Debian package is made, installed into /usr
# and the installed program tried (scripts/package-check.sh; root or sudo needed,
# VESPO_PACKAGE=0 leaves it out). Each stage's time is printed at the end.
#   BUILD_DIR       the normal build (default build/)
#   SANITIZE_DIR    the sanitizer build (default build-sanitize/)
#   VESPO_SANITIZE  0 leaves the sanitizer build out
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
sanitize="${SANITIZE_DIR:-$root/build-sanitize}"
jobs="$(nproc)"

timings=()
stage() {
  local name="$1" start=$SECONDS
  shift
  echo "== $name"
  "$@"
  timings+=("$(printf '%-34s %4d s' "$name" $((SECONDS - start)))")
}
report() {
  echo "== tempi"
  printf '  %s\n' "${timings[@]}"
}
trap report EXIT

stage "dipendenze" bash "$root/scripts/install-deps.sh"
stage "controllo dei livelli" bash "$root/scripts/check-layers.sh"
stage "compilazione" env BUILD_DIR="$build" CMAKE_OPTIONS="-DVESPO_WERROR=ON -DVESPO_SANITIZE=OFF" \
  bash "$root/scripts/build.sh"
# The build tree's programs and tests keep their own share/vespo while the package is
# installed: the tests below run with /usr/share/vespo in place.
if [ "${VESPO_PACKAGE:-1}" != 0 ]; then
  stage "pacchetto Debian" bash "$root/scripts/package-check.sh" "$build"
fi

run_tests() {
  bash "$root/scripts/pg-server.sh" start "$build/pg"
  trap 'bash "$root/scripts/pg-server.sh" stop "$build/pg"; report' EXIT
  (
    # shellcheck disable=SC1091
    source "$build/pg/env"
    cd "$build"
    ctest --output-on-failure -j "$jobs"
  )
  bash "$root/scripts/pg-server.sh" stop "$build/pg"
  trap report EXIT
}
stage "test (SQLite e PostgreSQL)" run_tests

if [ "${VESPO_SANITIZE:-1}" != 0 ]; then
  stage "compilazione con i sanitizer" env BUILD_DIR="$sanitize" BUILD_TYPE=Debug \
    CMAKE_OPTIONS="-DVESPO_WERROR=ON -DVESPO_SANITIZE=ON -DVESPO_BENCH=OFF" bash "$root/scripts/build.sh"
  stage "test con i sanitizer (SQLite)" env -C "$sanitize" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -LE server -j "$jobs"
fi
