#!/bin/bash
# Runs new seeds of the state-machine test of the main window (ExploreTest)
# and prints every failure, shortened, with its seed, its steps and the way
# to replay it; then how often each action met each kind of state.
#   explore.sh BUILD SEEDS STEPS [START] [PROGRAMS] [SEED] [KEEP]
# START: the first seed (default: from the time); the seeds are spread
# over PROGRAMS test programs at once. With SEED, only that seed is run
# again, its steps printed as they are taken (KEEP: only those steps of it,
# as a shortened failure names them). EXPLORE_KNOWN (pieces of failure
# texts, separated by "|") leaves faults already found out; EXPLORE_ONLY
# (action names, separated by ",") and EXPLORE_PATHS (paths the site may
# hold) narrow a search; EXPLORE_SHRINK=0 prints failures unshortened.
set -u
build=$1 seeds=$2 steps=$3 start=${4:-} programs=${5:-1} replay=${6:-} keep=${7:-}
export QT_QPA_PLATFORM=offscreen
if [ -n "$replay" ]; then
  EXPLORE_SEED=$replay EXPLORE_STEPS=$steps EXPLORE_KEEP=$keep exec "$build/test_shell" \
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
# An interrupted run ends its programs too.
trap 'kill "${pids[@]}" 2>/dev/null; exit 130' INT TERM
status=0
for (( i = 0; i < programs; ++i )); do
  if ! wait "${pids[$i]}"; then
    status=1
    # A crash ends the program: its last seed and steps are at the end.
    grep -q '^explore: .* seeds of' "$build/explore-$i.log" || tail -n 80 "$build/explore-$i.log"
  fi
done
logs=()
for (( i = 0; i < programs; ++i )); do logs+=("$build/explore-$i.log"); done
sed -n '/^explore: FAILED/,/^explore: end/p' "${logs[@]}"
bash "$(dirname "$0")/explore-reach.sh" "${logs[@]}"
grep -h '^explore: .* seeds of' "${logs[@]}"
exit $status
