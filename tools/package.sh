#!/usr/bin/env bash
# Builds a Release of the tool into ./build-release (or $PROBEX_PACKAGE_BUILD_DIR)
# and makes its Debian package there: probex_0.91_<arch>.deb.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PROBEX_PACKAGE_BUILD_DIR:-$here/build-release}
"$here/tools/install-deps.sh"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/probex_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/probex_*.deb
