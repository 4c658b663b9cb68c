#!/usr/bin/env bash
# Configures and builds into ./build (or $PROBEX_BUILD_DIR); arguments name
# the targets to build, all of them when there are none.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PROBEX_BUILD_DIR:-$here/build}
# ccache, where installed, makes rebuilds in several checkouts cheap.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
