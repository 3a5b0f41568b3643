#!/usr/bin/env bash
# insol-grid against a numpy implementation of the same formulas, on the grid of 2001 epochs x
# 181 latitudes x 12 longitudes written as NetCDF, end to end (process start to file on disk),
# single-threaded and with all cores; then the computation alone on 1 to N threads.
# Usage: bench/grid_bench.sh [BUILD_DIR]   (needs python3-numpy and python3-netcdf4)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/insol-grid-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$here/../data/INSOL.IN" "$work/"
cd "$work"

# best COMMAND...: the fastest wall time of five runs in milliseconds, the output removed first
best() {
  local fastest=""
  for _ in 1 2 3 4 5; do
    rm -f out.nc
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    local ms=$(((end - start) / 1000000))
    if [ -z "$fastest" ] || [ "$ms" -lt "$fastest" ]; then fastest=$ms; fi
  done
  echo "$fastest"
}

grid=("$build/insol-grid" --epochs -1000:1000 --latitudes -90:90:1 --longitudes 0:330:30
      --format netcdf --output out.nc)
cores=$(nproc)
single=$(best "${grid[@]}" --threads 1)
all=$(best "${grid[@]}" --threads "$cores")
numpy=$(best /usr/bin/python3 "$here/numpy_grid.py" INSOL.IN out.nc)

"${grid[@]}" --threads 1 && mv out.nc reference.nc
/usr/bin/python3 "$here/numpy_grid.py" INSOL.IN out.nc reference.nc >/dev/null
echo "numpy values agree with insol-grid's to 1e-9"

awk -v s="$single" -v a="$all" -v n="$numpy" -v c="$cores" 'BEGIN {
  printf "end to end: insol-grid 1 thread %d ms, %d threads %d ms; numpy %d ms\n", s, c, a, n
  printf "numpy / insol-grid, 1 thread:  %.2f (target >= 4)\n", n / s
  printf "numpy / insol-grid, %d threads: %.2f\n", c, n / a }'

echo "the computation alone (no output), fastest of five:"
"$build/bench/insol_grid_bench" --benchmark_report_aggregates_only=true 2>/dev/null |
  sed 's/\x1b\[[0-9;]*m//g' | awk '/_min/ { split($1, name, "/"); ms[name[2]] = $2 }
    END { for (t in ms) printf "  %2d threads %7.1f ms  speed-up %5.2f  per thread %.2f (target >= 0.7)\n",
            t, ms[t], ms[1] / ms[t], ms[1] / ms[t] / t }' | sort -n

# Peak resident memory of a large grid (five epochs of 1001 x 1000 points, 290 MB of CSV to
# /dev/null) on one thread and on every core: the pieces in flight are bounded in bytes, so it
# does not grow with the thread count.
echo "peak memory, 5 epochs x 1001 latitudes x 1000 longitudes as CSV:"
for threads in 1 "$cores"; do
  /usr/bin/time -f "%M" -o memory "$build/insol-grid" --epochs -4:0 --latitudes -90:90:0.18 \
    --longitudes 0:359.64:0.36 --threads "$threads" >/dev/null
  awk -v t="$threads" -v kb="$(cat memory)" \
    'BEGIN { printf "  %2d threads %6.1f MB (target < 512 MB)\n", t, kb / 1024 }'
done

# The year of days at every degree of latitude over two million years (2001 x 181 x 365, 2.1 GB
# of float64), as written by default and as float32 with shuffle and deflate level 1: the size
# of each file and the wall time of each write, end to end, on all cores.
echo "2001 epochs x 181 latitudes x 365 days as NetCDF, $cores threads, fastest of three:"
year=("$build/insol-grid" --epochs -1000:1000 --latitudes -90:90:1 --days 1:365
      --format netcdf --output out.nc)
for storage in "" "--float32 --deflate 1"; do
  fastest=""
  for _ in 1 2 3; do
    rm -f out.nc
    start=$(date +%s%N)
    # shellcheck disable=SC2086 # the storage options are separate words
    "${year[@]}" $storage >/dev/null
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    if [ -z "$fastest" ] || [ "$ms" -lt "$fastest" ]; then fastest=$ms; fi
  done
  bytes=$(stat -c %s out.nc)
  [ -z "$storage" ] && default_bytes=$bytes
  awk -v name="${storage:-default float64}" -v b="$bytes" -v d="$default_bytes" -v ms="$fastest" \
    'BEGIN { printf "  %-22s %7.0f MB (%5.1f %% of the default) in %5.1f s\n",
             name, b / 1e6, 100 * b / d, ms / 1000 }'
done
rm -f out.nc

# The quantities over the year against the daily insolation, side by side on one thread.
"$build/bench/insol_year_bench"
