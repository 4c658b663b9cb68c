#!/usr/bin/env bash
# Installs, builds, starts the terminal simulator on a pseudo-terminal and the
# tool with that port in its list ("probex-sim" in the "COM порт" menu).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PROBEX_BUILD_DIR:-$here/build}
"$here/tools/install-deps.sh"
"$here/tools/build.sh" probex probex-sim
link=${XDG_RUNTIME_DIR:-/tmp}/probex-sim
"$build/tools/probex-sim/probex-sim" --link "$link" "$@" &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
PROBEX_EXTRA_PORTS="$link" "$build/probex"
