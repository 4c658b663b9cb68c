#!/usr/bin/env bash
# Measures the start of the real probex window next to a bare Qt window on
# the same virtual display: from the process's fork to its first picture
# drawn with its event loop free for input again (both print it through the
# same hook, src/app/ShownProbe.h), RUNS starts of each, alternated. For
# probex also the time to the first value it shows from its port (a
# pseudo-terminal fed a probe line every 20 ms). Prints every start, then
# the medians with their ranges and the ratio of the medians.
#
#   tools/bench-start.sh [RUNS]
#
# Builds a Release copy in ./build-rel (or $PROBEX_BENCH_BUILD_DIR; set
# PROBEX_BENCH_NO_BUILD=1 to skip the build). See docs/PERFORMANCE.md.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PROBEX_BENCH_BUILD_DIR:-$here/build-rel}
runs=${1:-11}

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ -z "${PROBEX_BENCH_NO_BUILD:-}" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
  cmake --build "$build" -j"$(nproc)" --target probex probex-bench-window probex-bench-paintfloor >/dev/null
fi

echo "== start under Xvfb, $runs runs each (load average: $(cut -d" " -f1-3 /proc/loadavg))"
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1600x1000x24" \
  "$build/tools/bench-window/probex-bench-window" --probex "$build/probex" \
  --data "$here/tests/data/telemetry/all-records.txt" \
  --floor "$build/tools/bench-window/probex-bench-paintfloor" --start-runs "$runs" 2> >(grep -v XDG_RUNTIME_DIR >&2)
