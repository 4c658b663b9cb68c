#!/usr/bin/env bash
# Compares two probex builds at the 115 200 baud line rate, side by side: both
# windows run at the same time, each under its own Xvfb and fed through its
# own pseudo-terminal, so that whatever else the machine (or the host of a
# virtual one) does weighs on both alike. One line per round: each build's
# CPU seconds per second and latency p99. Needs a Release build of the
# feeder in ./build-rel (tools/bench-window.sh makes one).
#
#   tools/bench-pair.sh PROBEX_A PROBEX_B [SECONDS] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
feeder=${PROBEX_BENCH_BUILD_DIR:-$here/build-rel}/tools/bench-window/probex-bench-window
[ $# -ge 2 ] || { echo "usage: $0 PROBEX_A PROBEX_B [SECONDS] [ROUNDS]" >&2; exit 2; }
[ -x "$feeder" ] || { echo "$feeder is missing: run tools/bench-window.sh first" >&2; exit 2; }
a=$1 b=$2 seconds=${3:-60} rounds=${4:-3}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() {
  env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1600x1000x24" "$feeder" --probex "$1" \
    --data "$here/tests/data/telemetry/all-records.txt" --line-seconds "$seconds" --full-seconds 1 \
    --idle-probes 2 2>&1 | awk '/^line-rate/ {printf "CPU s/s %s, p99 %s ms", $4, $9}' > "$2"
}

echo "line rate, ${seconds} s, both at once: A = $a, B = $b"
for round in $(seq "$rounds"); do
  run "$a" "$out/a" &
  sleep 0.5 # the two xvfb-run -a pick their displays one after the other
  run "$b" "$out/b" &
  wait
  echo "round $round: A $(cat "$out/a"); B $(cat "$out/b")"
done
