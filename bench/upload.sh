#!/usr/bin/env bash
# Upload throughput and memory: the upload engine against curl.
#
# Four files of SIZE_MIB MiB (default 512, so that each side runs for
# seconds, not milliseconds) go to the stand-in site on loopback, once
# through the engine (default upload count) and once through curl: one curl
# process per file, posting the same 1 MiB blocks with the same headers and
# form over one kept connection. Each file is one 64 MiB random piece
# repeated, so curl's block files are the 64 pieces of it, used in turn, and
# both send the same bytes. Both sides are timed the same way: from the start
# of their processes to the end of the last one. ROUNDS rounds (default
# five); the best of each side counts, and the spread of the rounds is
# printed. Then the engine uploads one 64 MiB and one 1 GiB file alone for
# its peak memory.
#
# ENGINE_TIME=self takes the uploading side's wall time from its own first
# output line ("engine wall-ms W": from handing over the first file to the
# last one finished) instead of from its process start; bench/gui.sh uses it
# for the main window, whose start-up is measured on its own.
#
# Run it pinned to a fixed set of cores on a shared machine, e.g.
#   taskset -c 0-3 make bench-upload
#
# Last line: upload wall-ratio R1 cpu-ratio R2 peak-mib M
#   R = engine / curl (wall time and CPU time of the processes, best of the
#   rounds each), M = the engine process's peak resident memory in MiB with
#   the 1 GiB file.
set -euo pipefail
trap 'echo "bench/upload.sh: failed at line $LINENO" >&2' ERR

BUILD=${1:-build}
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
BIN=$BUILD/bench_upload
# The uploading side (bench/gui.sh puts the main window there) and where its
# wall time comes from (process, or self: its own "engine wall-ms").
ENGINE=${ENGINE:-$BIN engine}
ENGINE_TIME=${ENGINE_TIME:-process}
ROUNDS=${ROUNDS:-5}
SIZE_MIB=${SIZE_MIB:-512}
BLOCK=1048576
[ $((SIZE_MIB % 64)) -eq 0 ] || { echo "SIZE_MIB must be a multiple of 64"; exit 1; }

cmake --build "$BUILD" --target bench_upload -j "$(nproc)" >/dev/null
command -v curl >/dev/null || { echo "curl is missing (scripts/install-deps.sh)"; exit 1; }

bench_start upload

echo "making test files in $work"
for i in 1 2 3 4; do
  head -c $((64 * BLOCK)) /dev/urandom > "$work/piece$i"
  mkdir -p "$work/blocks$i"
  split -b $BLOCK -d -a 4 "$work/piece$i" "$work/blocks$i/b"
  for _ in $(seq $((SIZE_MIB / 64))); do cat "$work/piece$i"; done > "$work/e$i.mp4"
done
truncate -s $((1024 * BLOCK)) "$work/big.mp4"

bench_serve host "$BIN" serve
host=$(sed -n 's/^host //p' "$work/server.out")
[ -n "$host" ] || { echo "the stand-in site did not start"; exit 1; }

# One curl config per file and round: every block as its own request,
# joined with "next" so one process sends them all over one connection.
write_curl_config() {  # file index, round -> config path
  local i=$1 round=$2 name="c$1r$2.mp4" total=$((SIZE_MIB * BLOCK)) config="$work/c$1r$2.cfg"
  : > "$config"
  local n part start end
  for n in $(seq 0 $((SIZE_MIB - 1))); do
    part=$(printf '%s/blocks%s/b%04d' "$work" "$i" $((n % 64)))
    start=$((n * BLOCK))
    end=$((start + BLOCK - 1))
    [ $n -gt 0 ] && echo "next" >> "$config"
    {
      echo "url = \"http://$host/upload/$name\""
      echo "silent"
      echo "output = \"/dev/null\""
      echo "header = \"Accept: application/json, text/javascript, */*; q=0.01\""
      echo "header = \"Accept-Language: zh-CN,en-US;q=0.7,en;q=0.3\""
      echo "header = \"Content-Range: bytes $start-$end/$total\""
      echo "header = \"Content-Disposition: attachment; filename=\\\"$name\\\"\""
      echo "header = \"Connection: keep-alive\""
      for field in litpic body arctype orig_av comefrom mission_id typeid title tags \
                   keywords_change description; do
        echo "form = \"$field=\""
      done
      echo "form = \"files[]=@$part;filename=$name;type=video/mp4\""
    } >> "$config"
  done
  echo "$config"
}

curl_walls=(); curl_cpus=(); engine_walls=(); engine_cpus=()
for round in $(seq "$ROUNDS"); do
  configs=()
  for i in 1 2 3 4; do configs+=("$(write_curl_config $i "$round")"); done
  "$BIN" curl "${configs[@]}" > "$work/curl.time" 2>> "$work/curl.err"
  read -r _ wall _ cpu < "$work/curl.time"
  echo "round $round curl   wall-s $wall cpu-s $cpu"
  curl_walls+=("$wall"); curl_cpus+=("$cpu")

  for i in 1 2 3 4; do ln -sf "$work/e$i.mp4" "$work/e${i}r$round.mp4"; done
  # shellcheck disable=SC2086  # ENGINE is a command with its arguments
  "$BIN" measure $ENGINE "$host" "$work"/e[1-4]r"$round".mp4 > "$work/engine.time" 2>> "$work/engine.err"
  read -r engine_line < "$work/engine.time"
  read -r _ wall _ cpu < <(tail -n 1 "$work/engine.time")
  if [ "$ENGINE_TIME" = self ]; then
    wall=$(awk '{ for (i = 1; i < NF; ++i) if ($i == "wall-ms") printf "%.3f", $(i + 1) / 1000 }' \
           <<< "$engine_line")
  fi
  echo "round $round engine wall-s $wall cpu-s $cpu ($engine_line)"
  engine_walls+=("$wall"); engine_cpus+=("$cpu")
done
best_curl_wall=$(best "${curl_walls[@]}"); best_curl_cpu=$(best "${curl_cpus[@]}")
best_engine_wall=$(best "${engine_walls[@]}"); best_engine_cpu=$(best "${engine_cpus[@]}")

ln -sf "$work/piece1" "$work/small.mp4"
"$BIN" engine "$host" "$work/small.mp4" > "$work/small.out" 2>> "$work/engine.err"
small_kib=$(sed -n 's/.*peak-kib \([0-9]*\).*/\1/p' "$work/small.out")
"$BIN" engine "$host" "$work/big.mp4" > "$work/big.out" 2>> "$work/engine.err"
big_kib=$(sed -n 's/.*peak-kib \([0-9]*\).*/\1/p' "$work/big.out")
echo "peak resident memory: one 64 MiB file $((small_kib / 1024)) MiB, one 1 GiB file $((big_kib / 1024)) MiB"

exec 3>&-
wait "$server_pid"; server_pid=""
complete=$(sed -n 's/^complete //p' "$work/server.out")
expected=$((ROUNDS * 8 + 2))
echo "files complete on the site: $complete of $expected"
[ "$complete" = "$expected" ] || { echo "some uploads did not arrive whole"; exit 1; }

echo "$ROUNDS rounds of 4 x $SIZE_MIB MiB, on cpus $(taskset -pc $$ 2>/dev/null | sed 's/.*: //')"
echo "curl   wall-s $(spread "${curl_walls[@]}")"
echo "curl   cpu-s  $(spread "${curl_cpus[@]}")"
echo "engine wall-s $(spread "${engine_walls[@]}")"
echo "engine cpu-s  $(spread "${engine_cpus[@]}")"

awk -v ew="$best_engine_wall" -v cw="$best_curl_wall" -v ec="$best_engine_cpu" -v cc="$best_curl_cpu" \
    -v peak="$big_kib" \
    'BEGIN { printf "upload wall-ratio %.2f cpu-ratio %.2f peak-mib %.0f\n", ew / cw, ec / cc, peak / 1024 }'
