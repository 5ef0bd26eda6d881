#!/bin/sh
# A long run of one fuzz target toward its count of executions: `jobs`
# processes side by side for `seconds` each, from the committed seeds and a
# scratch corpus they share and later campaigns go on from
# (<build>/campaign/<target>, never fuzz/corpus). Each process's log is kept
# as <build>/campaign/<target>-<start>-<n>.log; the executions of each and
# their sum are printed. A crash, a sanitizer report, an input that runs
# 10 s or a broken property fails the run, its input kept in
# <build>/campaign/artifacts.
# The formula window's targets run tens of inputs a second, so the scheduler
# that weighs rare features (entropic), which costs them about as much as the
# input itself, is off, and allocations keep five frames of their stack.
# Usage: fuzz-campaign.sh <fuzz build folder> <seconds> <target> [jobs]
set -eu
cd "$(dirname "$0")/.."
build=$1
seconds=$2
name=$3
jobs=${4:-1}

dict=""
if [ -f "fuzz/$name.dict" ]; then
  dict="-dict=fuzz/$name.dict"
fi
corpus="$build/campaign/$name"
artifacts="$build/campaign/artifacts"
mkdir -p "$corpus" "$artifacts"
stamp=$(date -u +%Y%m%dT%H%M%S)
pids=""
n=1
while [ "$n" -le "$jobs" ]; do
  ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=5}" QT_QPA_PLATFORM=offscreen \
    "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
    -entropic=0 -print_final_stats=1 $dict -artifact_prefix="$artifacts/$name-" \
    "$corpus" "fuzz/corpus/$name" >"$build/campaign/$name-$stamp-$n.log" 2>&1 &
  pids="$pids $!"
  n=$((n + 1))
done
failed=0
for pid in $pids; do
  wait "$pid" || failed=1
done
total=0
for log in "$build/campaign/$name-$stamp"-*.log; do
  runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
  echo "$log: ${runs:-no count} executions"
  total=$((total + ${runs:-0}))
done
echo "fuzz_$name: $total executions in $jobs x $seconds s"
if [ "$failed" -ne 0 ]; then
  echo "fuzz_$name FAILED: see the logs above and $artifacts"
  exit 1
fi
