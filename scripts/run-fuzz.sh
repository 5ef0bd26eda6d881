#!/bin/sh
# Runs every fuzz target of a fuzz build for a number of seconds, as many at
# once as there are processors (or FUZZ_JOBS), each from its committed seeds
# (new inputs go to a scratch corpus in the build folder, never into
# fuzz/corpus). A crash, a sanitizer report, an input that runs 30 s (a
# hang: the slowest seeds take 2 s alone, several times that with every
# processor busy) or a broken property fails the run; the input that did it
# is kept in <build>/fuzz-artifacts.
# Usage: run-fuzz.sh <fuzz build folder> <seconds per target> [target name]
set -eu
cd "$(dirname "$0")/.."
# The folder and profile targets write and sync thousands of scratch files:
# in memory, where the system has it, they run ten times as fast.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
build=$1
seconds=$2

if [ $# -lt 3 ]; then
  # A target named in fuzz/held-out finds a fault still open; it is built
  # and run by hand (with its name as the third argument) until that is mended.
  rm -f "$build"/fuzz-failed-*
  status=0
  ls fuzz/corpus | grep -vxF -f fuzz/held-out | xargs -P "${FUZZ_JOBS:-$(nproc)}" -n 1 "$0" "$build" "$seconds" || status=$?
  # The failures again at the very end, their cause first: a log's tail is
  # mostly the final statistics, and a long run's output is read from its end.
  for failed in "$build"/fuzz-failed-*; do
    [ -e "$failed" ] || continue
    name=${failed##*/fuzz-failed-}
    echo "== fuzz_$name failed; the cause, from $build/fuzz-$name.log:"
    grep -E -m 20 'ERROR|SUMMARY|ALARM|WARNING|runtime error|deadly signal|Test unit written|==[0-9]+==' \
      "$build/fuzz-$name.log" || tail -n 20 "$build/fuzz-$name.log"
  done
  exit "$status"
fi

name=$3
log="$build/fuzz-$name.log"
# Targets that read expressions get the tokens of the language.
dict=""
if [ -f "fuzz/$name.dict" ]; then
  dict="-dict=fuzz/$name.dict"
fi
mkdir -p "$build/fuzz-artifacts" "$build/fuzz-corpus/$name"
if "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
    -print_final_stats=1 $dict -artifact_prefix="$build/fuzz-artifacts/$name-" \
    "$build/fuzz-corpus/$name" "fuzz/corpus/$name" >"$log" 2>&1; then
  runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
  echo "fuzz_$name: $runs inputs, no finding"
else
  echo "fuzz_$name FAILED, from $log:"
  tail -n 40 "$log"
  : >"$build/fuzz-failed-$name"
  exit 1
fi
