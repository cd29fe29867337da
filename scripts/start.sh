#!/usr/bin/env bash
# Installs what is needed, builds, creates an installation on the embedded
# database in $VESPO_HOME (default ~/vespo) when there is none, and starts the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
home="${VESPO_HOME:-$HOME/vespo}"
vespo="${BUILD_DIR:-$root/build}/app/vespo"
[ -f "$home/configurazione.ini" ] || "$vespo" --home "$home" init
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Nessun display: il programma parte in un display virtuale (xvfb)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$vespo" --home "$home"
fi
exec "$vespo" --home "$home"
