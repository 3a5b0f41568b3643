#!/usr/bin/env bash
# Times the built program over whole ranges of epochs, as a user runs it, and reports the time per
# epoch and the peak resident memory, which must not grow with the range (no line is kept).
# Usage: bench/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
program="$build/insol"
work=$(mktemp -d "${TMPDIR:-/tmp}/insol-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$here/../data/INSOL.IN" "$work/"

# run NAME EPOCHS ANSWERS-FILE: the best wall time of five runs, the time per epoch, and the peak
# resident memory (from /usr/bin/time)
run() {
  local name=$1 epochs=$2 answers=$3 best=""
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    (cd "$work" && /usr/bin/time -f "%M" -o "$work/time" "$program" <"$answers" >/dev/null)
    end=$(date +%s%N)
    local elapsed=$((end - start))
    if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
  done
  local kilobytes
  kilobytes=$(cat "$work/time")
  awk -v name="$name" -v n="$epochs" -v ns="$best" -v kb="$kilobytes" 'BEGIN {
    printf "%-30s %8d epochs %9.4f s %8.2f us/epoch %7d KB peak\n", name, n, ns / 1e9, ns / 1e3 / n, kb }'
  echo "$kilobytes" >"$work/rss-$epochs"
}

printf '65 -1000 1000 1\n90\n' >"$work/iopt1"
{ printf '65 -1000 1000 2\n90\n'; for _ in $(seq 2001); do printf '6 21\n'; done; } >"$work/iopt2"
printf '65 -500000 499999 1\n90\n' >"$work/million"
printf '65 -9 0 1\n90\n' >"$work/ten"

run "range -1000..1000, IOPT 1" 2001 "$work/iopt1"
run "range -1000..1000, IOPT 2" 2001 "$work/iopt2"
run "ten epochs" 10 "$work/ten"
run "a million epochs" 1000000 "$work/million"
awk -v small="$(cat "$work/rss-10")" -v large="$(cat "$work/rss-1000000")" \
  'BEGIN { printf "peak memory, a million epochs / ten epochs: %.3f (target <= 1.10)\n", large / small }'
