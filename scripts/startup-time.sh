#!/bin/sh
# The whole process's start-up time: from exec until the main frame is
# mapped, on an Xvfb display of its own, each run with a fresh home and
# profile, after one run not counted (the program's files then come from
# the page cache). Prints the ten runs' milliseconds and their median, then
# the medians of the program's start-up steps, each the time from the exec
# until the step's end, and of its resident memory after the first paint.
# Usage: startup-time.sh <tarquil> <startup_time> [document]
# (a document given is opened by each run, for the start with a document of
# 100 formulas).
set -eu
program=$1
measure=$2
shift 2
runs=10

scratch=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$scratch"' EXIT
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
server=$!
while [ ! -s "$scratch/display" ]; do
  kill -0 "$server" || { echo "Xvfb did not start" >&2; exit 1; }
  # Waits for Xvfb to write its display number; nothing is timed here.
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$scratch/display")"
export QT_QPA_PLATFORM=xcb
# The program marks its steps on its standard error for startup_time.
export TARQUIL_STARTUP_STEPS=1
unset WAYLAND_DISPLAY

# The main frame's title; a fresh profile shows no single-formula frame.
title="Tarquil"
i=0
: >"$scratch/runs"
while [ "$i" -le "$runs" ]; do
  home="$scratch/home$i"
  mkdir -p "$home/config" "$home/data" "$home/state" "$home/runtime"
  chmod 700 "$home/runtime"
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
    XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$home/runtime \
    "$measure" "$title" "$program" "$@" >"$scratch/run"
  # The first run warms the page cache.
  [ "$i" -gt 0 ] && cat "$scratch/run" >>"$scratch/runs"
  i=$((i + 1))
done
awk '
  function median(key,   n, k, j, t, v) {
    n = count[key]
    for (k = 1; k <= n; k++) v[k] = value[key, k]
    for (k = 2; k <= n; k++)
      for (j = k; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  function add(key, x) {
    if (!(key in count)) order[++keys] = key
    value[key, ++count[key]] = x
  }
  NF == 1 { add("mapped", $1); printf "%s ", $1 }
  $1 == "step" { add($2, $3) }
  $1 == "rss" { add("rss", $2) }
  END {
    printf "\nmedian %.1f ms\n", median("mapped")
    printf "steps, median ms from the exec:"
    for (k = 1; k <= keys; k++)
      if (order[k] != "mapped" && order[k] != "rss")
        printf " %s %.1f", order[k], median(order[k])
    printf "\nresident memory after the first paint: median %.1f MB\n", median("rss") / 1024
  }' "$scratch/runs"
