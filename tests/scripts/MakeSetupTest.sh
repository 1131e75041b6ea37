#!/usr/bin/env bash
# The set-up targets of the top Makefile with -j8 on a machine that lacks
# packages: the configure waits for the install, and a configure that failed
# is tried again by the next make instead of leaving the build folder broken.
#
# Runs the project's Makefile and scripts/install-deps.sh in a scratch copy
# of the tree, with stand-ins on PATH for dpkg-query, apt-get, sudo, cmake
# and ctest; nothing is installed or built. The stand-in cmake fails a
# configure while the packages are missing (and once more when asked to),
# and like the real one it leaves a cache behind when it fails; its
# "--build" fails like the real one when no build system was generated.
#
#   bash MakeSetupTest.sh SOURCE_DIR
set -euo pipefail

source_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

tree="$scratch/tree"
bin="$scratch/bin"
mkdir -p "$tree/scripts" "$bin"
cp "$source_dir/Makefile" "$tree/"
cp "$source_dir/scripts/install-deps.sh" "$tree/scripts/"

# Every tool appends what it did to $STATE/log.
cat >"$bin/dpkg-query" <<'EOF'
#!/bin/sh
[ -f "$STATE/installed" ] && printf 'install ok installed'
exit 0
EOF
# The install takes a while, as a real one does: long enough for anything
# started beside it to run first.
cat >"$bin/apt-get" <<'EOF'
#!/bin/sh
if [ "$1" = install ]; then
  echo "install begins" >>"$STATE/log"
  sleep 1
  touch "$STATE/installed"
  echo "install ends" >>"$STATE/log"
fi
exit 0
EOF
cat >"$bin/sudo" <<'EOF'
#!/bin/sh
exec "$@"
EOF
cat >"$bin/cmake" <<'EOF'
#!/bin/sh
if [ "$1" = --build ]; then
  if [ ! -f "$2/Makefile" ]; then
    echo "build $2 without a build system" >>"$STATE/log"
    echo "make: *** No rule to make target 'Makefile'.  Stop." >&2
    exit 2
  fi
  echo "build $2" >>"$STATE/log"
  exit 0
fi
dir=""
while [ $# -gt 0 ]; do
  [ "$1" = -B ] && dir=$2
  shift
done
mkdir -p "$dir"
touch "$dir/CMakeCache.txt"
if [ ! -f "$STATE/installed" ]; then
  echo "configure $dir without the packages" >>"$STATE/log"
  echo "CMake Error: a package is missing" >&2
  exit 1
fi
if [ -f "$STATE/fail-next" ]; then
  rm -f "$STATE/fail-next"
  echo "configure $dir failed" >>"$STATE/log"
  echo "CMake Error: configure failed" >&2
  exit 1
fi
touch "$dir/Makefile"
echo "configure $dir" >>"$STATE/log"
EOF
cat >"$bin/ctest" <<'EOF'
#!/bin/sh
echo "ctest in $(basename "$PWD")" >>"$STATE/log"
EOF
chmod +x "$bin"/*

failures=0
fail() {
  echo "FAIL: $*" >&2
  echo "--- log:" >&2
  cat "$STATE/log" >&2 || true
  failures=$((failures + 1))
}

# Runs make in the scratch tree with the stand-ins, outside any make that
# runs this test (its jobserver is not ours); "$@" are make's arguments.
run_make() {
  (cd "$tree" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH="$bin:$PATH" STATE="$STATE" \
    "$@") >>"$STATE/output" 2>&1
}

# target, how make is asked for -j8, build folder the target configures, and
# whether ctest runs in it.
cases=(
  "build|make -j8 build|build|no"
  "test|env MAKEFLAGS=-j8 make test|build|yes"
  "test-sanitize|make -j8 test-sanitize|build-sanitize|yes"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r target command folder tests <<<"$entry"
  rm -rf "$tree/build" "$tree/build-sanitize"

  # A fresh machine: every package missing.
  STATE="$scratch/state-$target-fresh"
  mkdir -p "$STATE"
  : >"$STATE/log"
  # shellcheck disable=SC2086
  if ! run_make $command JOBS=4; then
    fail "$target: '$command' on a fresh machine failed"
  fi
  expected="install begins
install ends
configure $folder
build $folder"
  [ "$tests" = yes ] && expected="$expected
ctest in $folder"
  if [ "$(cat "$STATE/log")" != "$expected" ]; then
    fail "$target: on a fresh machine the steps were not install, configure, build"
  fi

  # The packages are in, but the configure fails once: that make fails, the
  # next one configures again and builds.
  rm -rf "$tree/build" "$tree/build-sanitize"
  STATE="$scratch/state-$target-retry"
  mkdir -p "$STATE"
  : >"$STATE/log"
  touch "$STATE/installed" "$STATE/fail-next"
  # shellcheck disable=SC2086
  if run_make $command JOBS=4; then
    fail "$target: a make whose configure failed succeeded"
  fi
  # shellcheck disable=SC2086
  if ! run_make $command JOBS=4; then
    fail "$target: the make after a failed configure failed"
    continue
  fi
  expected="configure $folder failed
configure $folder
build $folder"
  [ "$tests" = yes ] && expected="$expected
ctest in $folder"
  if [ "$(cat "$STATE/log")" != "$expected" ]; then
    fail "$target: the make after a failed configure did not configure again and build"
  fi

  # Configured once, the folder is not configured again.
  : >"$STATE/log"
  # shellcheck disable=SC2086
  run_make $command JOBS=4 || fail "$target: a make in a configured folder failed"
  if grep -q configure "$STATE/log"; then
    fail "$target: a configured folder was configured again"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "all set-up cases passed"
