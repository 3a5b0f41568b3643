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
numpy=$(best /usr/bin/python3 "$here/numpy_grid.py" --strong INSOL.IN out.nc)

"${grid[@]}" --threads 1 && mv out.nc reference.nc
/usr/bin/python3 "$here/numpy_grid.py" --strong INSOL.IN out.nc reference.nc >/dev/null
echo "numpy values agree with insol-grid's to 1e-9"
# The file's bytes alone, stored as insol-grid stores them (to disk before the rename): no
# computation at all could make the ratio to numpy larger than numpy's time over this one.
copy=$(best dd if=reference.nc of=out.nc bs=4M conv=fsync status=none)

awk -v s="$single" -v a="$all" -v n="$numpy" -v c="$cores" -v d="$copy" 'BEGIN {
  printf "end to end: insol-grid 1 thread %d ms, %d threads %d ms; numpy %d ms\n", s, c, a, n
  printf "the file alone, dd with fsync: %d ms, so that numpy / insol-grid is at most %.2f\n", d, n / d
  printf "numpy / insol-grid, 1 thread:  %.2f (target >= 4; at most the bound above)\n", n / s
  printf "numpy / insol-grid, %d threads: %.2f\n", c, n / a }'

# ratio PAIRS A-ARGS... -- B-ARGS...: the median over PAIRS interleaved runs of the wall time of
# insol-grid with the A arguments over that with the B arguments.
ratio() {
  local pairs=$1
  shift
  local a=() b=()
  while [ "$1" != -- ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  for _ in $(seq "$pairs"); do
    local t0 t1 t2
    rm -f out.nc out.csv
    t0=$(date +%s%N)
    "$build/insol-grid" "${a[@]}" >/dev/null
    t1=$(date +%s%N)
    rm -f out.nc out.csv
    "$build/insol-grid" "${b[@]}" >/dev/null
    t2=$(date +%s%N)
    echo "$((t1 - t0)) $((t2 - t1))"
  done | awk '{ print $1 / $2 }' | sort -g |
    awk '{ r[NR] = $1 } END { print (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }'
}

# More threads are never slower: the default thread count against one thread on the standard grid
# as NetCDF (11 pairs), and 4 and all threads against one as CSV (9 pairs). A ratio above 1 fails
# here, loudly.
standard=(--epochs -1000:1000 --latitudes -90:90:1 --longitudes 0:330:30)
netcdf_default=$(ratio 11 "${standard[@]}" --format netcdf --output out.nc -- \
  "${standard[@]}" --format netcdf --output out.nc --threads 1)
csv_four=$(ratio 9 "${standard[@]}" --output out.csv --threads 4 -- \
  "${standard[@]}" --output out.csv --threads 1)
csv_all=$(ratio 9 "${standard[@]}" --output out.csv --threads "$cores" -- \
  "${standard[@]}" --output out.csv --threads 1)
slower=0
for measure in "NetCDF, default threads:$netcdf_default" "CSV, 4 threads:$csv_four" \
               "CSV, $cores threads:$csv_all"; do
  name=${measure%%:*}
  value=${measure##*:}
  verdict=$(awk -v v="$value" 'BEGIN { print (v > 1.0) ? "SLOWER THAN ONE THREAD" : "ok" }')
  printf "standard grid, %-22s / --threads 1: %.2f (median of pairs; target <= 1) %s\n" \
    "$name" "$value" "$verdict"
  [ "$verdict" = ok ] || slower=1
done
if [ "$slower" = 1 ]; then
  echo "!!!!!!!! FAILED: more threads made the standard grid slower than one thread !!!!!!!!"
fi

echo "the computation alone (no output), fastest of five:"
"$build/bench/insol_grid_bench" --benchmark_report_aggregates_only=true \
  --benchmark_filter='computeTheGrid|plainParallelLoop|exactFormulaFloor' 2>/dev/null |
  sed 's/\x1b\[[0-9;]*m//g' | awk '/_min/ { split($1, name, "/") }
    /_min/ && name[1] == "exactFormulaFloor" { floor = $2; next }
    /_min/ { ms[name[1], name[2]] = $2; t[name[2]] = 1 }
    END { for (n in t) {
            line = sprintf("  %2d threads %7.1f ms  speed-up %5.2f  per thread %.2f (target >= 0.7)",
                           n, ms["computeTheGrid", n], ms["computeTheGrid", 1] / ms["computeTheGrid", n],
                           ms["computeTheGrid", 1] / ms["computeTheGrid", n] / n)
            if (("plainParallelLoop", n) in ms)
              line = line sprintf("; / a plain parallel loop %.2f (target 1)",
                                  ms["computeTheGrid", n] / ms["plainParallelLoop", n])
            if (n == 1 && floor > 0)
              line = line sprintf("; / the formula without its cases %.2f", ms["computeTheGrid", 1] / floor)
            print line } }' | sort -n

# The points of the Python module's broadcast grid, written into arrays kept from run to run and
# into new pages, as the module's results are: the difference is the kernel faulting in and
# zeroing 70 MB of results, which shrinks far less than the computation with more threads.
echo "the broadcast points (no output), fastest of five, into kept arrays | into new pages:"
"$build/bench/insol_grid_bench" --benchmark_report_aggregates_only=true \
  --benchmark_filter='computeBroadcastPoints' 2>/dev/null |
  sed 's/\x1b\[[0-9;]*m//g' | awk '/_min/ { split($1, name, "/"); ms[name[2], name[3]] = $2; t[name[2]] = 1 }
    END { for (n in t)
            printf "  %2d threads %6.1f ms  per thread %.2f | %6.1f ms  per thread %.2f (target >= 0.7)\n",
                   n, ms[n, 0], ms[1, 0] / ms[n, 0] / n, ms[n, 1], ms[1, 1] / ms[n, 1] / n }' | sort -n

# The orbits of 200,000 random points, each distinct epoch's once per call, in runs in the order
# of their values.
echo "the orbits of 200,000 random points, one thread, fastest of five:"
"$build/bench/insol_grid_bench" --benchmark_report_aggregates_only=true \
  --benchmark_filter='orbitsOfRandomPoints' 2>/dev/null |
  sed 's/\x1b\[[0-9;]*m//g' | awk '/_min/ { split($1, name, "/"); ms[name[2]] = $2 }
    END { printf "  200,000 epochs in their order %.0f ms, sorted %.0f ms; 2,001 epochs shuffled %.0f ms, sorted %.0f ms\n",
                 ms[0], ms[1], ms[2], ms[3] }'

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

# Peak resident memory of compressed files on one thread and on every core: the computing threads
# each hold one chunk of at most 1 MiB while they compress it, whatever the pieces, so the memory
# grows little with the thread count.
echo "peak memory, compressed NetCDF:"
compressed=("year of days, --float32 --deflate 4"
            "--epochs -1000:1000 --latitudes -90:90:1 --days 1:365 --float32 --deflate 4"
            "forcing field of 2 years, --float32 --deflate 1"
            "--epochs -0.1:0:0.1 --latitudes -90:90:1 --days 1:365 --time-axis calendar --grid-longitudes 0:359:1 --float32 --deflate 1")
for ((i = 0; i < ${#compressed[@]}; i += 2)); do
  for threads in 1 "$cores"; do
    # shellcheck disable=SC2086 # the grid's options are separate words
    /usr/bin/time -f "%M" -o memory "$build/insol-grid" ${compressed[i + 1]} --format netcdf \
      --output packed.nc --threads "$threads"
    awk -v what="${compressed[i]}" -v t="$threads" -v kb="$(cat memory)" \
      'BEGIN { printf "  %s: %2d threads %6.1f MB\n", what, t, kb / 1024 }'
  done
done
rm -f packed.nc

# The year of days at every degree of latitude over two million years (2001 x 181 x 365, 1.06 GB
# of float64), as written by default, as float32 with shuffle and deflate level 4, and the same
# bytes as the float64 file written by dd with fsync (the write floor): interleaved, fastest of
# three, end to end on all cores.
echo "2001 epochs x 181 latitudes x 365 days as NetCDF, $cores threads, fastest of three:"
year=("$build/insol-grid" --epochs -1000:1000 --latitudes -90:90:1 --days 1:365
      --format netcdf --output out.nc)
declare -A fastest_year=()
for _ in 1 2 3; do
  for storage in "float64" "--float32 --deflate 4" "dd"; do
    rm -f out.nc copy.nc
    start=$(date +%s%N)
    if [ "$storage" = dd ]; then
      dd if=reference-year.nc of=copy.nc bs=4M conv=fsync status=none
    elif [ "$storage" = float64 ]; then
      "${year[@]}" >/dev/null && sync out.nc
    else
      # shellcheck disable=SC2086 # the storage options are separate words
      "${year[@]}" $storage >/dev/null && sync out.nc
    fi
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    if [ -z "${fastest_year[$storage]:-}" ] || [ "$ms" -lt "${fastest_year[$storage]}" ]; then
      fastest_year[$storage]=$ms
    fi
    [ "$storage" = float64 ] && mv out.nc reference-year.nc
    [ "$storage" = "--float32 --deflate 4" ] && compressed_bytes=$(stat -c %s out.nc)
  done
done
bytes=$(stat -c %s reference-year.nc)
awk -v b="$bytes" -v c="$compressed_bytes" -v f="${fastest_year[float64]}" \
    -v z="${fastest_year[--float32 --deflate 4]}" -v d="${fastest_year[dd]}" 'BEGIN {
  printf "  float64                %7.0f MB in %5.2f s; / dd with fsync %.2f (target <= 1.3)\n", b / 1e6, f / 1000, f / d
  printf "  float32, deflate 4     %7.0f MB in %5.2f s; / float64 %.2f (target <= 1.2)\n", c / 1e6, z / 1000, z / f
  printf "  dd of the float64 file %7.0f MB in %5.2f s\n", b / 1e6, d / 1000 }'
rm -f out.nc copy.nc reference-year.nc

# The quantities over the year against the daily insolation, side by side on one thread.
"$build/bench/insol_year_bench"
