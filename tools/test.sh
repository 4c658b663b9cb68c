#!/usr/bin/env bash
# Installs, builds and runs every test headless through CTest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PROBEX_BUILD_DIR:-$here/build}
"$here/tools/install-deps.sh"
"$here/tools/build.sh"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" -LE bench "$@"
