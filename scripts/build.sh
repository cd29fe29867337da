#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR). CMAKE_OPTIONS adds options,
# e.g. "-DVESPO_WERROR=ON" (warnings are errors) or "-DVESPO_SANITIZE=ON".
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
launcher=()
# ccache, when installed, keeps rebuilds of other checkouts and branches short.
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" ${CMAKE_OPTIONS:-} >/dev/null
cmake --build "$build" -j "$(nproc)"
