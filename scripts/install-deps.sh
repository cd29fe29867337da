#!/usr/bin/env bash
# Installs the Debian packages that the program, its tests and benchmarks need.
# (data/tools/generate.sh, the maintainer's script that regenerates the code tables,
# installs its own: iso-codes and gettext.)
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkgconf
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc libgl1-mesa-dev
  qt6-translations-l10n # Qt's own dialogs and buttons in Italian
  unixodbc unixodbc-dev odbc-postgresql postgresql
  libsqliteodbc odbc-mdbtools # registry cross-check: SQLite (tests) and Jet files through ODBC
  python3 # scripts/check-layers.sh
  libsqlite3-dev # the SQLite statements of core/db, and the benchmarks' bare baselines
  libfreexl-dev libquazip1-qt6-dev # transaction import: .xls, and the zip of .xlsx/.ods
  libxml2-dev # schema validation of the written responses
  libssl-dev libgmime-3.0-dev libcurl4-openssl-dev # signed files, mail messages, the certified mailbox
  dovecot-imapd openssl # the mailbox test's private IMAP server, and its throw-away certificates
  libkainjow-mustache-dev poppler-utils # report templates; the tests read the PDF files' text
  lintian librsvg2-bin # scripts/package-check.sh: the Debian package's check, the icon rendered
  # scripts/start.sh without a display: a virtual one, and fonts to draw the text with
  xvfb xauth fonts-dejavu-core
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
