#!/usr/bin/env bash
# The main window's speed: start-up with many stored archives, and its GUI
# thread while it uploads (bench/README.md).
#
# start-ratio: start-up of the main window until its first rows are painted,
# with 300 stored archives of 3 parts each, against the same with an empty
# data folder (bench_gui start, best of five each). Also printed: when the
# last of the 300 rows was built and the longest the event loop waited
# meanwhile.
# stall-ms and upload-wall-ratio: bench/upload.sh with the main window as the
# uploading side (four 64 MiB files, ROUNDS rounds, default three): the
# longest gap between ticks of a 10 ms timer on the GUI thread (worst round)
# and the wall time against curl on the same stand-in site (best rounds). The
# window's wall time runs from handing it the first file (once it has painted
# and its start and login requests are answered) to the last file finished
# (ENGINE_TIME=self); its start-up is start-ratio's business.
# Also printed, above the last line: the longest wait of the event loop while
# the submitted page lists an archive view of 10,000 parts (bench_gui parts;
# goal within 50 ms).
#
# Last line: gui start-ratio R stall-ms S upload-wall-ratio U
set -euo pipefail
BUILD=${1:-build}
cmake --build "$BUILD" --target bench_gui bench_upload -j "$(nproc)" >/dev/null
export QT_QPA_PLATFORM=offscreen

start_out=$("$BUILD/bench_gui" start)
grep '^rows ' <<< "$start_out" || true
start=$(grep '^start ' <<< "$start_out")
echo "$start"
read -r _ _ empty _ full <<< "$start"

out=$(mktemp /tmp/zestrel-bench-gui-XXXXXX)
trap 'rm -f "$out"' EXIT
ENGINE="$BUILD/bench_gui window" ENGINE_TIME=self SIZE_MIB=64 ROUNDS=${ROUNDS:-3} \
  bash bench/upload.sh "$BUILD" | tee "$out"
"$BUILD/bench_gui" parts
stall=$(sed -n 's/.*stall-ms \([0-9.]*\).*/\1/p' "$out" | sort -g | tail -n 1)
wall_ratio=$(sed -n 's/^upload wall-ratio \([0-9.]*\).*/\1/p' "$out")
awk -v e="$empty" -v f="$full" -v s="$stall" -v u="$wall_ratio" \
  'BEGIN { printf "gui start-ratio %.2f stall-ms %.1f upload-wall-ratio %s\n", f / e, s, u }'
