#!/usr/bin/env bash
# Starts the stand-in site (when built) and the client against it, under Xvfb
# when there is no display.
set -euo pipefail
build=${1:-build}
build=$(cd "$build" && pwd)

site_pid=""
cleanup() { [ -n "$site_pid" ] && kill "$site_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ -x "$build/fakesite" ]; then
  rundir="$build/run"
  mkdir -p "$rundir"
  export XDG_DATA_HOME="$rundir/data"
  mkdir -p "$XDG_DATA_HOME/Quorugc"
  "$build/fakesite" --settings "$XDG_DATA_HOME/Quorugc/zestrel.ini" --review-after 10 &
  site_pid=$!
  # Wait for the site to write the client's settings file.
  for _ in $(seq 1 50); do
    [ -s "$XDG_DATA_HOME/Quorugc/zestrel.ini" ] && break
    sleep 0.1
  done
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x800x24" "$build/zestrel"
else
  "$build/zestrel"
fi
