#!/usr/bin/env bash
# Builds the tests of the receive path, the session log, the exports and the
# command-line tools under AddressSanitizer and UndefinedBehaviorSanitizer
# (./build-asan, or $PROBEX_ASAN_BUILD_DIR) and runs them; any report fails
# the run. Arguments replace the default choice of tests (ctest -R regexes).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PROBEX_ASAN_BUILD_DIR:-$here/build-asan}
# What the hardening guards: bytes from the port to the log line and the
# decoders (framing, the driver on a pseudo-terminal, the receive path), the
# log and its save, every export through the checked writer, the calibration
# page's life and death, and the tool that reads hostile files. The window as
# a whole (probex_gui) is left to the full suite: building it instrumented
# would double CI's time. Timing tests stay out: instrumented code is slower.
tests=(tst_checkedfile tst_framesplitter tst_commdrv tst_receivepath tst_decoders tst_fieldscanner
       tst_logtext tst_sessionlog tst_sessionlogsave tst_sessionlogline
       tst_calibration_model tst_calibration_page tst_trendrecorder
       tst_decodetool tst_fuzzregressions)
[ $# -gt 0 ] && tests=("$@")

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROBEX_SANITIZE=ON "${launcher[@]}" >/dev/null
targets=()
for t in "${tests[@]}"; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"

regex=$(IFS='|'; echo "^(${tests[*]})\$")
cd "$build"
# Leaks are Qt's and the font libraries' one-time allocations, not ours; a
# small quarantine keeps the memory of the window tests in bounds.
export ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=16:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" -R "$regex"
