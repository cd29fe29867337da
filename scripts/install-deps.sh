#!/usr/bin/env bash
# Installs the Debian packages that the program, its tests and benchmarks need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkgconf
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc libqt6sql6-psql libqt6printsupport6
  libgl1-mesa-dev unixodbc unixodbc-dev odbc-postgresql postgresql
  libpugixml-dev iso-codes gettext
  xvfb xauth fonts-dejavu-core poppler-utils sqlite3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
