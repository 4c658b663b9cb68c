#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) into ./build-fuzz and
# runs each for SECONDS (default 60), two at a time at the lowest priority;
# naming targets after SECONDS (framing, receivepath, logline, filename) runs
# only those.
# The corpus grows in build-fuzz/corpus, seeded from fuzz/corpus; an input
# that fails is copied to tests/data/fuzz-regressions/<target>/, which the
# ordinary tests replay, and the script ends with status 1.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=${PROBEX_FUZZ_BUILD_DIR:-$here/build-fuzz}
jobs=${PROBEX_FUZZ_JOBS:-2}
targets=(framing receivepath logline filename)
[ $# -gt 0 ] && targets=("$@")

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DPROBEX_FUZZ=ON -DBUILD_TESTING=OFF "${launcher[@]}" >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=(--target "fuzz_$t"); done
cmake --build "$build" -j"$(nproc)" "${build_targets[@]}"

# Long inputs only where length matters: a 64 KiB line for the framing,
# a few frames for the receive path, short texts for the rules of a line or a
# name (the 64 KiB seeds are replayed whole by tst_fuzzregressions).
max_len() {
  case $1 in
    framing) echo 70000 ;;
    receivepath|logline) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

run_target() {
  local t=$1
  local corpus=$build/corpus/$t artifacts=$build/artifacts/$t
  # A failure of an earlier run is already kept in the regressions.
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  # Failed inputs are replayed first: a fixed fault stays fixed.
  nice -n 19 "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -max_len="$(max_len "$t")" -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$corpus" "$here/fuzz/corpus/$t" "$here/tests/data/fuzz-regressions/$t" \
    >"$build/fuzz-$t.log" 2>&1 || true
  # Slow units are reported, not failures; everything else is kept at once.
  if find "$artifacts" -type f ! -name 'slow-unit-*' | grep -q .; then
    mkdir -p "$here/tests/data/fuzz-regressions/$t"
    find "$artifacts" -type f ! -name 'slow-unit-*' -exec cp -n {} "$here/tests/data/fuzz-regressions/$t/" \;
  fi
}

running=0
for t in "${targets[@]}"; do
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
total_runs=0
for t in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-$t.log" | tail -1)
  runs=${runs:-0}
  total_runs=$((total_runs + runs))
  failed=$(find "$build/artifacts/$t" -type f ! -name 'slow-unit-*' 2>/dev/null | wc -l)
  echo "fuzz_$t: $runs runs in ${seconds}s, $failed failing input(s)"
  if [ "$failed" -gt 0 ]; then
    grep -m3 -E "ERROR|fuzz_$t:|runtime error" "$build/fuzz-$t.log" || true
    status=1
  fi
done
echo "total: $total_runs runs, $((seconds * ${#targets[@]}))s of fuzzing"
exit $status
