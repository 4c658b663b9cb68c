#!/usr/bin/env bash
# Runs two probex windows at the 115 200 baud line rate, side by side: both
# at the same time, each under its own Xvfb and fed through its own
# pseudo-terminal, so that whatever else the machine (or the host of a
# virtual one) does weighs on both alike. One line per round: each window's
# CPU seconds per second and latency p99. Needs a Release build of the
# feeder in ./build-rel (tools/bench-window.sh makes one).
#
#   tools/bench-pair.sh PROBEX_A PROBEX_B [SECONDS] [ROUNDS]
#       two builds, each plain;
#   tools/bench-pair.sh --setups PROBEX [SECONDS] [ROUNDS] [SETUP...]
#       one build: the plain window next to the same window with one of its
#       optional views on, for each setup in turn (default: all three):
#       check   the check window open,
#       search  the log's search bar open on a pattern that matches about
#               every fourth line of the feed,
#       record  every line recorded to a temporary file (--record).
#       Each line ends with the setup's CPU against the plain window's.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
feeder=${PROBEX_BENCH_BUILD_DIR:-$here/build-rel}/tools/bench-window/probex-bench-window
usage="usage: $0 PROBEX_A PROBEX_B [SECONDS] [ROUNDS] | $0 --setups PROBEX [SECONDS] [ROUNDS] [SETUP...]"
[ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
[ -x "$feeder" ] || { echo "$feeder is missing: run tools/bench-window.sh first" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# run PROBEX SETUP OUTPUT: one line-rate measurement, "CPU s/s <x>, p99 <y> ms".
run() {
  env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1600x1000x24" "$feeder" --probex "$1" --setup "$2" \
    --data "$here/tests/data/telemetry/all-records.txt" --line-seconds "$seconds" --full-seconds 1 \
    --idle-probes 2 2>&1 | awk '/^line-rate/ {printf "CPU s/s %s, p99 %s ms", $4, $9}' > "$3"
}

# pair PROBEX_A SETUP_A PROBEX_B SETUP_B: both at once; results in $out/a, $out/b.
pair() {
  run "$1" "$2" "$out/a" &
  sleep 0.5 # the two xvfb-run -a pick their displays one after the other
  run "$3" "$4" "$out/b" &
  wait
}

cpu() { sed -n 's/^CPU s\/s \([0-9.]*\),.*/\1/p' "$1"; }

if [ "$1" = --setups ]; then
  probex=$2 seconds=${3:-60} rounds=${4:-3}
  shift $(( $# < 4 ? $# : 4 ))
  setups=("$@")
  [ ${#setups[@]} -gt 0 ] || setups=(check search record)
  echo "line rate, ${seconds} s, the plain window and one setup at once: $probex"
  for setup in "${setups[@]}"; do
    for round in $(seq "$rounds"); do
      pair "$probex" plain "$probex" "$setup"
      ratio=$(awk -v a="$(cpu "$out/a")" -v b="$(cpu "$out/b")" \
        'BEGIN { if (a > 0) printf "%+.0f %%", (b / a - 1) * 100; else print "-" }')
      echo "$setup round $round: plain $(cat "$out/a"); $setup $(cat "$out/b"); CPU $ratio"
    done
  done
  exit 0
fi

a=$1 b=$2 seconds=${3:-60} rounds=${4:-3}
echo "line rate, ${seconds} s, both at once: A = $a, B = $b"
for round in $(seq "$rounds"); do
  pair "$a" plain "$b" plain
  echo "round $round: A $(cat "$out/a"); B $(cat "$out/b")"
done
