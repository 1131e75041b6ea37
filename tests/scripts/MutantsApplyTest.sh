#!/bin/bash
# Every known fault kept in tests/mutants/ still applies to the code as it
# is: a change that moves the lines a mutant patches leaves make
# test-mutants unable to put that fault back, so the mutant is written anew
# with the change.
#   MutantsApplyTest.sh ROOT
set -u
root=$1
broken=()
for diff in "$root"/tests/mutants/*.diff; do
  patch -d "$root" -p1 -s --forward --dry-run < "$diff" > /dev/null 2>&1 ||
    broken+=("$(basename "$diff")")
done
if (( ${#broken[@]} > 0 )); then
  echo "mutants that no longer apply: ${broken[*]}"
  exit 1
fi
echo "every mutant applies"
