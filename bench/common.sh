# Shared by the benchmark scripts (sourced): a work folder of the run with a
# data folder for the client, removed at the end after the stand-in site's
# control pipe (descriptor 3) is closed and the site ($server_pid) has ended;
# and the figures' best and spread.

# bench_start NAME: makes $work and $XDG_DATA_HOME and sets up the clean-up.
bench_start() {
  work=$(mktemp -d "/tmp/zestrel-bench-$1-XXXXXX")
  server_pid=""
  trap bench_cleanup EXIT
  # The client keeps its profile and log in a data folder of its own.
  export XDG_DATA_HOME=$work/data
  mkdir -p "$XDG_DATA_HOME"
}

# bench_serve WORD COMMAND...: starts the stand-in site's COMMAND with the
# control pipe as its input (descriptor 3 writes to it) and its output in
# $work/server.out, and waits until it has printed a line starting with WORD.
bench_serve() {
  local word=$1
  shift
  mkfifo "$work/control"
  "$@" < "$work/control" > "$work/server.out" &
  server_pid=$!
  exec 3> "$work/control"
  for _ in $(seq 100); do
    grep -q "^$word " "$work/server.out" 2>/dev/null && break
    sleep 0.05
  done
}

bench_cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -n "$server_pid" ] && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}

# best (lowest) of the figures
best() { printf '%s\n' "$@" | sort -g | head -n 1; }
# "min M median D max X spread S%" of the figures; spread = (max - min) / min
spread() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    printf "min %.4f median %.4f max %.4f spread %.1f%%", v[1], v[int((NR + 1) / 2)], v[NR],
           (v[NR] - v[1]) * 100 / v[1] }'
}
