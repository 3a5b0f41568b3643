#!/usr/bin/env bash
# Runs every fuzz target side by side for a bounded time from its committed corpus.
# Usage: fuzz/run.sh BUILD_DIR [SECONDS]   (BUILD_DIR configured with -DINSOL_FUZZ=ON, clang)
# New inputs go to a scratch folder, never into the committed corpus. Any crash, sanitizer report
# or timeout makes the script fail and leaves the input in the scratch folder, whose path it prints.
set -uo pipefail
build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS]}
seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/insol-fuzz-XXXXXX")
targets=(answer_reader coefficient_file number_field longitude_reduction orbit_table)

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target/new"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$scratch/$target/" \
    "$scratch/$target/new" "$here/corpus/$target" >"$scratch/$target/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -m1 'stat::number_of_executed_units' "$scratch/$target/log" | awk '{print $2}')
    echo "fuzz $target: ${runs:-?} executions in ${seconds} s, no finding"
  else
    failed=1
    echo "fuzz $target: FAILED (log and input in $scratch/$target)"
    tail -n 30 "$scratch/$target/log"
  fi
done
[ $failed = 0 ] && rm -rf "$scratch"
exit $failed
