#!/usr/bin/env bash
# Starts the stand-in site (when built) and the client against it, under Xvfb
# when there is no display. Everything lives in <build>/run: the client's data
# folder (run/data/Quorugc) and the site's state (run/site), both owner-only,
# so that a second run goes on where the first one stopped. Delete <build>/run
# to start afresh. UPLOAD_RATE (MiB/s, default 8; 0: full speed) paces the
# site's block uploads so that progress can be watched.
set -euo pipefail
build=${1:-build}
build=$(cd "$build" && pwd)
rate=${UPLOAD_RATE:-8}

site_pid=""
cleanup() {
  if [ -n "$site_pid" ]; then
    kill "$site_pid" 2>/dev/null || true
    # The site writes its state as it ends.
    wait "$site_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

if [ -x "$build/fakesite" ]; then
  rundir="$build/run"
  export XDG_DATA_HOME="$rundir/data"
  (umask 077 && mkdir -p "$rundir" "$XDG_DATA_HOME/Quorugc")
  chmod 700 "$rundir" "$XDG_DATA_HOME" "$XDG_DATA_HOME/Quorugc"
  settings="$XDG_DATA_HOME/Quorugc/zestrel.ini"
  rm -f "$settings"
  "$build/fakesite" --settings "$settings" --review-after 10 --state "$rundir/site" \
    --upload-rate-mib "$rate" &
  site_pid=$!
  # Wait for the site to write the client's settings file.
  for _ in $(seq 1 100); do
    [ -s "$settings" ] && break
    kill -0 "$site_pid" 2>/dev/null || { echo "run.sh: the stand-in site did not start" >&2; exit 1; }
    sleep 0.1
  done
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x800x24" "$build/zestrel"
else
  "$build/zestrel"
fi
