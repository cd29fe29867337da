#!/usr/bin/env bash
# Makes the Debian package of a build (cpack -G DEB), checks what it holds (dpkg -c)
# and that lintian finds no error, installs it with apt-get as the machine's own
# package, and runs the installed /usr/bin/vespo through init, load and list in a
# temporary home, where the program folder is the user's data folder
# (~/.local/share/vespo). Needs root, or sudo: the package goes into /usr.
#   scripts/package-check.sh [BUILD_DIR]     (default build/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo

rm -f "$build"/vespo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/vespo_*.deb)
deb="${debs[0]}"
echo "pacchetto: $deb"

contents="$(dpkg -c "$deb")"
for path in ./usr/bin/vespo ./usr/share/vespo/configurazione_base.ini ./usr/share/vespo/help/html/index.html \
  ./usr/share/vespo/stampe/V2RIC.html ./usr/share/vespo/codici/T_COMUNI.csv \
  ./usr/share/applications/vespo.desktop ./usr/share/icons/hicolor/scalable/apps/vespo.svg \
  ./usr/share/man/man1/vespo.1.gz; do
  if ! grep -q " $path\$" <<<"$contents"; then
    echo "manca nel pacchetto: $path" >&2
    exit 1
  fi
done
dpkg -I "$deb" | sed -n '/Depends:/p'

# Errors fail the check; warnings and notes are printed for whoever reads the log.
lintian --fail-on error "$deb"

DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --reinstall "$deb" >/dev/null

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# The icon is an SVG that renders.
rsvg-convert -w 64 -h 64 /usr/share/icons/hicolor/scalable/apps/vespo.svg -o "$tmp/vespo.png"

vespo() {
  env -u VESPO_HOME -u XDG_DATA_HOME HOME="$tmp" /usr/bin/vespo "$@"
}
vespo --version
vespo init
home="$tmp/.local/share/vespo"
test -f "$home/DataBase/VESPOV2.sqlite"
test -f "$home/help/html/index.html"
vespo load --non-allegare "$root/tests/data/requests/12345678901-00R4M20060000103.xml"
vespo list >"$tmp/list.txt"
cat "$tmp/list.txt"
if ! grep -q "00R4M20060000103" "$tmp/list.txt"; then
  echo "list non mostra l'indagine caricata" >&2
  exit 1
fi
# The same through a shared folder named in the environment.
VESPO_HOME="$tmp/condivisa" /usr/bin/vespo init
test -f "$tmp/condivisa/configurazione.ini"
echo "pacchetto installato e provato"
