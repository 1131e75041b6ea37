#!/usr/bin/env bash
# Upload throughput and memory: the upload engine against curl.
#
# Four 64 MiB files go to the stand-in site on loopback, once through the
# engine (default upload count) and once through curl: one curl process per
# file, posting the same 1 MiB blocks with the same headers and form over
# one kept connection. Then the engine uploads one 1 GiB file alone for its
# peak memory (and one 64 MiB file to compare).
#
# Last line: upload wall-ratio R1 cpu-ratio R2 peak-mib M
#   R = engine / curl (wall time and CPU time of the processes, best of
#   three rounds each), M = the engine process's peak resident memory in
#   MiB with the 1 GiB file.
set -euo pipefail
trap 'echo "bench/upload.sh: failed at line $LINENO" >&2' ERR

BUILD=${1:-build}
BIN=$BUILD/bench_upload
ROUNDS=${ROUNDS:-3}
BLOCK=1048576

cmake --build "$BUILD" --target bench_upload -j "$(nproc)" >/dev/null
command -v curl >/dev/null || { echo "curl is missing (scripts/install-deps.sh)"; exit 1; }

work=$(mktemp -d /tmp/zestrel-bench-upload-XXXXXX)
server_pid=""
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -n "$server_pid" ] && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The engine keeps its profile and log in a data folder of its own.
export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME"

echo "making test files in $work"
for i in 1 2 3 4; do
  head -c $((64 * BLOCK)) /dev/urandom > "$work/e$i.mp4"
  mkdir -p "$work/blocks$i"
  split -b $BLOCK -d -a 4 "$work/e$i.mp4" "$work/blocks$i/b"
done
truncate -s $((1024 * BLOCK)) "$work/big.mp4"

mkfifo "$work/control"
"$BIN" serve < "$work/control" > "$work/server.out" &
server_pid=$!
exec 3> "$work/control"
for _ in $(seq 100); do
  grep -q '^host ' "$work/server.out" 2>/dev/null && break
  sleep 0.05
done
host=$(sed -n 's/^host //p' "$work/server.out")
[ -n "$host" ] || { echo "the stand-in site did not start"; exit 1; }

# One curl config per file and round: every block as its own request,
# joined with "next" so one process sends them all over one connection.
write_curl_config() {  # file index, round -> config path
  local i=$1 round=$2 name="c$1r$2.mp4" total=$((64 * BLOCK)) config="$work/c$1r$2.cfg"
  : > "$config"
  local n=0 part start end
  for part in "$work/blocks$i"/b*; do
    start=$((n * BLOCK))
    end=$((start + $(stat -c %s "$part") - 1))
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
    n=$((n + 1))
  done
  echo "$config"
}

best_curl_wall=""; best_curl_cpu=""; best_engine_wall=""; best_engine_cpu=""
min() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b + 0 < a + 0) print b; else print a }'; }

for round in $(seq "$ROUNDS"); do
  configs=()
  for i in 1 2 3 4; do configs+=("$(write_curl_config $i "$round")"); done
  "$BIN" curl "${configs[@]}" > "$work/curl.time" 2>> "$work/curl.err"
  read -r _ wall _ cpu < "$work/curl.time"
  echo "round $round curl   wall-s $wall cpu-s $cpu"
  best_curl_wall=$(min "$best_curl_wall" "$wall"); best_curl_cpu=$(min "$best_curl_cpu" "$cpu")

  for i in 1 2 3 4; do ln -sf "$work/e$i.mp4" "$work/e${i}r$round.mp4"; done
  "$BIN" measure "$BIN" engine "$host" "$work"/e[1-4]r"$round".mp4 > "$work/engine.time" 2>> "$work/engine.err"
  read -r engine_line < "$work/engine.time"
  read -r _ wall _ cpu < <(tail -n 1 "$work/engine.time")
  echo "round $round engine wall-s $wall cpu-s $cpu ($engine_line)"
  best_engine_wall=$(min "$best_engine_wall" "$wall"); best_engine_cpu=$(min "$best_engine_cpu" "$cpu")
done

"$BIN" engine "$host" "$work/e1.mp4" > "$work/small.out" 2>> "$work/engine.err"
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

awk -v ew="$best_engine_wall" -v cw="$best_curl_wall" -v ec="$best_engine_cpu" -v cc="$best_curl_cpu" \
    -v peak="$big_kib" \
    'BEGIN { printf "upload wall-ratio %.2f cpu-ratio %.2f peak-mib %.0f\n", ew / cw, ec / cc, peak / 1024 }'
