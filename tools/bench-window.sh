#!/usr/bin/env bash
# Measures the real probex window from outside: started under Xvfb on one end
# of a pseudo-terminal, fed telemetry lines of every record kind at the
# 115 200 baud line rate and then as fast as the pty takes them. Prints CPU
# seconds per second of the window, MB/s taken in, how long it stays busy
# after each feed stops, peak memory and the latency from a value's last byte
# written to its control's new text on screen; then the headless receive
# path's frames per CPU second (bench_receivepath); last, for comparison, what
# a bare Qt window costs on the same display when it changes a few labels 30
# times a second (probex-bench-paintfloor, PROBEX_BENCH_FLOOR_SECONDS per
# setup, 0 to skip).
#
#   tools/bench-window.sh [--line-seconds N] [--full-seconds N] [--idle-probes N]
#
# Builds a Release copy in ./build-rel (or $PROBEX_BENCH_BUILD_DIR) through
# CMake; nothing else is compiled. See docs/PERFORMANCE.md.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PROBEX_BENCH_BUILD_DIR:-$here/build-rel}
frames=${PROBEX_BENCH_FRAMES:-2000000}
floor_seconds=${PROBEX_BENCH_FLOOR_SECONDS:-10}

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ -z "${PROBEX_BENCH_NO_BUILD:-}" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
  cmake --build "$build" -j"$(nproc)" --target probex probex-bench-window probex-bench-paintfloor bench_receivepath >/dev/null
fi

echo "== window under Xvfb, fed through a pseudo-terminal (load average: $(cut -d" " -f1-3 /proc/loadavg))"
# The window draws on the virtual display, whatever platform the caller's
# environment names.
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1600x1000x24" \
  "$build/tools/bench-window/probex-bench-window" --probex "$build/probex" \
  --data "$here/tests/data/telemetry/all-records.txt" "$@"

echo "== headless: receive path and every decoder into a null sink"
if [ -x "$build/tests/telemetry/bench_receivepath" ]; then
  "$build/tests/telemetry/bench_receivepath" "$frames" null
else
  echo "(not built: $build/tests/telemetry/bench_receivepath)"
fi

if [ "$floor_seconds" != 0 ] && [ -x "$build/tools/bench-window/probex-bench-paintfloor" ]; then
  echo "== floor: a bare Qt window under Xvfb, no port, no decoding"
  env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$build/tools/bench-window/probex-bench-paintfloor" "$floor_seconds" 2>/dev/null
fi
