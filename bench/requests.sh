#!/usr/bin/env bash
# API requests: the client's tasks against one curl process, both over HTTPS
# to the stand-in site on loopback (bench/README.md).
#
# Client: COUNT (default 200) signed account-information requests, each
# through a GetUserInfoTask on its own task thread, LANES (default 4) at a
# time, each lane asking for the next when the previous answer arrived.
# Curl: one process fetching the same COUNT addresses one after the other
# over one kept connection. Both trust the same CA file (the site's CA and
# the system's certificates) and are timed the same way: from the start of
# their process to its end, wall and CPU time; ROUNDS rounds (default 7),
# the best of each side counts. The site counts the TLS connections it
# accepted during each client round.
#
# Last line: requests wall-ratio R cpu-ratio C connections N
#   R, C = client / curl (best rounds); N = the most TLS connections a client
#   round opened for its COUNT requests.
#   Goals: R within 1.2, C within 2.0, N at most 8 (the API handles the
#   client keeps).
set -euo pipefail
trap 'echo "bench/requests.sh: failed at line $LINENO" >&2' ERR

BUILD=${1:-build}
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
BIN=$BUILD/bench_requests
COUNT=${COUNT:-200}
LANES=${LANES:-4}
ROUNDS=${ROUNDS:-7}

cmake --build "$BUILD" --target bench_requests bench_upload -j "$(nproc)" >/dev/null
command -v curl >/dev/null || { echo "curl is missing (scripts/install-deps.sh)"; exit 1; }

bench_start requests
bench_serve key "$BIN" serve "$XDG_DATA_HOME"
host=$(sed -n 's/^host //p' "$work/server.out")
ca=$(sed -n 's/^ca //p' "$work/server.out")
key=$(sed -n 's/^key //p' "$work/server.out")
[ -n "$key" ] || { echo "the stand-in site did not start"; exit 1; }

# The site's connection count (HTTPS) after the lines it has answered so far.
asked=0
https_connections() {
  asked=$((asked + 1))
  echo >&3
  for _ in $(seq 200); do
    [ "$(grep -c '^connections ' "$work/server.out")" -ge "$asked" ] && break
    sleep 0.01
  done
  grep '^connections ' "$work/server.out" | tail -n 1 | cut -d' ' -f2
}

# curl: the same addresses, one after the other, one process.
"$BIN" urls "$key" "$COUNT" > "$work/urls"
[ "$(grep -c "^https://$host/" "$work/urls")" = "$COUNT" ] || { echo "bad address list"; exit 1; }
{
  echo "silent"
  echo "fail"
  echo "cacert = \"$ca\""
  while read -r url; do
    echo "url = \"$url\""
    echo "output = \"/dev/null\""
  done < "$work/urls"
} > "$work/curl.cfg"

curl_walls=(); curl_cpus=(); client_walls=(); client_cpus=(); connections=()
worst() { printf '%s\n' "$@" | sort -g | tail -n 1; }

for round in $(seq "$ROUNDS"); do
  before=$(https_connections)
  "$BUILD/bench_upload" measure curl -K "$work/curl.cfg" > "$work/curl.time"
  read -r _ wall _ cpu < "$work/curl.time"
  after=$(https_connections)
  echo "round $round curl   wall-s $wall cpu-s $cpu connections $((after - before))"
  curl_walls+=("$wall"); curl_cpus+=("$cpu")

  before=$(https_connections)
  "$BUILD/bench_upload" measure "$BIN" client "$key" "$COUNT" "$LANES" > "$work/client.time"
  read -r _ wall _ cpu < "$work/client.time"
  after=$(https_connections)
  echo "round $round client wall-s $wall cpu-s $cpu connections $((after - before))"
  client_walls+=("$wall"); client_cpus+=("$cpu"); connections+=($((after - before)))
done

echo "$ROUNDS rounds of $COUNT requests, client in $LANES lanes, on cpus $(taskset -pc $$ 2>/dev/null | sed 's/.*: //')"
echo "curl   wall-s $(spread "${curl_walls[@]}")"
echo "curl   cpu-s  $(spread "${curl_cpus[@]}")"
echo "client wall-s $(spread "${client_walls[@]}")"
echo "client cpu-s  $(spread "${client_cpus[@]}")"
awk -v cw="$(best "${client_walls[@]}")" -v pw="$(best "${curl_walls[@]}")" \
    -v cc="$(best "${client_cpus[@]}")" -v pc="$(best "${curl_cpus[@]}")" \
    -v n="$(worst "${connections[@]}")" \
    'BEGIN { printf "requests wall-ratio %.2f cpu-ratio %.2f connections %d\n", cw / pw, cc / pc, n }'
