#!/bin/bash
# Puts known faults back one at a time (tests/mutants/*.diff) and tells
# whether the state-machine test catches each: the fixed seeds and then new
# seeds, spread over PROGRAMS programs, stopping at the first failure.
#   mutants.sh BUILD [MUTANTS] [SEEDS] [STEPS] [PROGRAMS] [START]
# MUTANTS: numbers or pieces of names separated by "," (default: all).
# SEEDS new seeds of STEPS steps after the fixed ones, from START;
# EXPLORE_SKIP ("5,9-12") leaves out new seeds that fail without a mutant;
# MUTANT_FIXED=0 runs the new seeds alone (a search for a catching seed).
#
# The work tree is never changed: the mutants are applied to a copy of it
# (BUILD-mutants/tree, with its own build folder in it: the same relative
# paths as the work tree, so that ccache finds what it compiled), which
# is brought back to the work tree's files before each mutant and at the
# end, also when interrupted. Only files whose content differs are copied,
# so a mutant rebuilds little (ccache is used when present).
set -u
build=$1 select=${2:-} seeds=${3:-200} steps=${4:-40} programs=${5:-4} start=${6:-900000}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(cd "$root" && mkdir -p "$build" && cd "$build" && pwd)-mutants
tree=$work/tree
out=$tree/build
mkdir -p "$tree" "$out"
export QT_QPA_PLATFORM=offscreen
launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
  # The copy's objects need not name their folder in their debug lines: a
  # file put back as it was is then found in the cache.
  export CCACHE_NOHASHDIR=1
fi

# Makes the copy hold the work tree's files (those git tracks or would).
sync_tree() {
  local list=$work/files
  (cd "$root" && git ls-files -co --exclude-standard | grep -v "^$build/" | sort) > "$list"
  while IFS= read -r file; do
    [ -f "$root/$file" ] || continue
    if ! cmp -s "$root/$file" "$tree/$file"; then
      mkdir -p "$(dirname "$tree/$file")"
      cp "$root/$file" "$tree/$file"
    fi
  done < "$list"
  # Files gone from the work tree go from the copy too.
  (cd "$tree" && find src tests -type f 2>/dev/null | sort) | comm -13 "$list" - |
    while IFS= read -r file; do rm -f "$tree/$file"; done
}

pids=()
stop_programs() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  pids=()
}
trap 'stop_programs; sync_tree; echo "mutants: interrupted; the copy is restored"; exit 130' INT TERM

sync_tree
if [ ! -f "$out/CMakeCache.txt" ]; then
  cmake -S "$tree" -B "$out" "${launcher[@]}" > "$work/cmake.log" 2>&1 ||
    { cat "$work/cmake.log"; exit 1; }
fi
echo "mutants: building the state-machine test in $out"
cmake --build "$out" --target test_shell -j "$programs" > "$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log"; exit 1; }

mutants=()
for patch in "$root"/tests/mutants/*.diff; do
  name=$(basename "$patch" .diff)
  if [ -n "$select" ]; then
    chosen=0
    IFS=',' read -ra wanted <<< "$select"
    for want in "${wanted[@]}"; do
      [[ "$name" == "$want"* || "$name" == *"$want"* ]] && chosen=1
    done
    (( chosen )) || continue
  fi
  mutants+=("$patch")
done
echo "mutants: ${#mutants[@]}; the fixed seeds, then $seeds new seeds of $steps steps from $start," \
  "in $programs programs"

table=()
caught_count=0
for patch in "${mutants[@]}"; do
  name=$(basename "$patch" .diff)
  begun=$(date +%s)
  sync_tree
  if ! (cd "$tree" && patch -p1 -s --forward --dry-run < "$patch" > /dev/null 2>&1); then
    table+=("$(printf '%-28s %-8s %s' "$name" "BROKEN" "the patch does not apply to the tree")")
    echo "mutants: $name does not apply"
    continue
  fi
  (cd "$tree" && patch -p1 -s --forward < "$patch")
  if ! cmake --build "$out" --target test_shell -j "$programs" > "$work/build.log" 2>&1; then
    table+=("$(printf '%-28s %-8s %s' "$name" "BROKEN" "does not build")")
    echo "mutants: $name does not build"; tail -n 20 "$work/build.log"
    continue
  fi
  built=$(date +%s)
  logs=()
  pids=()
  for (( i = 0; i < programs; ++i )); do
    log=$work/run-$i.log
    logs+=("$log")
    fixed_part="$i/$programs"
    [ "${MUTANT_FIXED:-1}" = 0 ] && fixed_part=
    EXPLORE_FIXED_PART="$fixed_part" EXPLORE_FIRST=1 EXPLORE_START=$(( start + i )) \
      EXPLORE_STRIDE=$programs EXPLORE_SEEDS=$(( (seeds - i + programs - 1) / programs )) \
      EXPLORE_STEPS=$steps "$out/test_shell" --gtest_filter=ExploreTest.NewSeeds --gtest_brief=1 \
      > "$log" 2>&1 &
    pids+=($!)
  done
  verdict="missed" by="-"
  left=$programs
  while (( left > 0 )); do
    wait -n "${pids[@]}" 2>/dev/null
    left=0
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && left=$(( left + 1 )); done
    line=$(grep -h '^explore: CAUGHT' "${logs[@]}" | head -n 1)
    if [ -n "$line" ]; then
      verdict="caught"
      by=$(echo "$line" | sed -E 's/^explore: CAUGHT (fixed|new) seed ([0-9]+), ([0-9]+) steps.*/\1 seed \2 (\3 steps)/')
      break
    fi
    # A program that crashed caught it too (its last seed is in its log).
    for log in "${logs[@]}"; do
      if grep -q 'explore: crash in seed' "$log"; then
        verdict="caught"
        by="crash in seed $(grep -o 'crash in seed [0-9]*' "$log" | head -n 1 | awk '{print $4}')"
        break 2
      fi
    done
  done
  stop_programs
  ended=$(date +%s)
  [ "$verdict" = caught ] && caught_count=$(( caught_count + 1 ))
  row=$(printf '%-28s %-8s %-34s %4ds (build %ds)' "$name" "$verdict" "$by" \
    $(( ended - built )) $(( built - begun )))
  table+=("$row")
  echo "mutants: $row"
  if [ "$verdict" = caught ]; then
    grep -h '^explore: CAUGHT' "${logs[@]}" | head -n 1 | cut -c1-400
  fi
done
sync_tree
cmake --build "$out" --target test_shell -j "$programs" > "$work/build.log" 2>&1

echo
printf '%-28s %-8s %-34s %s\n' "mutant" "verdict" "by" "time"
for row in "${table[@]}"; do echo "$row"; done
echo "mutants: ${caught_count} of ${#mutants[@]} caught"
(( caught_count == ${#mutants[@]} ))
