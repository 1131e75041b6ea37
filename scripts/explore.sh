#!/bin/bash
# Runs new seeds of the state-machine test of the main window (ExploreTest)
# and prints the seed and the steps of every failure.
#   explore.sh BUILD SEEDS STEPS [START] [PROGRAMS] [SEED]
# START: the first seed (default: from the time); the seeds are spread
# over PROGRAMS test programs at once. With SEED, only that seed is run
# again, its steps printed as they are taken. EXPLORE_KNOWN (pieces of
# failure texts, separated by "|") leaves faults already found out;
# EXPLORE_ONLY (action names, separated by ",") and EXPLORE_PATHS (paths the
# site may hold) narrow a search for a short way to a fault.
set -u
build=$1 seeds=$2 steps=$3 start=${4:-} programs=${5:-1} replay=${6:-}
export QT_QPA_PLATFORM=offscreen
if [ -n "$replay" ]; then
  EXPLORE_SEED=$replay EXPLORE_STEPS=$steps exec "$build/test_shell" \
    --gtest_filter=ExploreTest.NewSeeds
fi
[ -n "$start" ] || start=$(( $(date +%s) * 1000 ))
(( programs > seeds )) && programs=$seeds
(( programs < 1 )) && programs=1
echo "explore: $seeds seeds from $start, $steps steps each, in $programs programs"
pids=()
for (( i = 0; i < programs; ++i )); do
  EXPLORE_START=$(( start + i )) EXPLORE_STRIDE=$programs \
    EXPLORE_SEEDS=$(( (seeds - i + programs - 1) / programs )) EXPLORE_STEPS=$steps \
    "$build/test_shell" --gtest_filter=ExploreTest.NewSeeds --gtest_brief=1 \
    > "$build/explore-$i.log" 2>&1 &
  pids+=($!)
done
status=0
for (( i = 0; i < programs; ++i )); do
  if ! wait "${pids[$i]}"; then
    status=1
    # A crash ends the program: its last seed and steps are at the end.
    grep -q '^explore: .* seeds of' "$build/explore-$i.log" || tail -n 80 "$build/explore-$i.log"
  fi
done
sed -n '/^explore: FAILED/,/^explore: end/p' "$build"/explore-*.log
grep -h '^explore: .* seeds of' "$build"/explore-*.log
exit $status
