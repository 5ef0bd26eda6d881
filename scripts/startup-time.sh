#!/bin/sh
# The whole process's start-up time: from exec until the main frame is
# mapped, on an Xvfb display of its own, each run with a fresh home and
# profile; prints the ten runs' milliseconds and their median.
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
unset WAYLAND_DISPLAY

# The main frame's title; a fresh profile shows no single-formula frame.
title="Tarquil"
i=0
: >"$scratch/times"
while [ "$i" -lt "$runs" ]; do
  home="$scratch/home$i"
  mkdir -p "$home/config" "$home/data" "$home/state" "$home/runtime"
  chmod 700 "$home/runtime"
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
    XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$home/runtime \
    "$measure" "$title" "$program" "$@" >>"$scratch/times"
  i=$((i + 1))
done
tr '\n' ' ' <"$scratch/times"
echo
sort -n "$scratch/times" | awk '{ v[NR] = $1 } END { printf "median %.1f ms\n", (v[5] + v[6]) / 2 }'
