#!/usr/bin/env bash
# Builds everything and runs every test. First installs what a fresh machine lacks for the tests
# and for every other command of the README (benchmarks, fuzzing, the numpy comparison): as root
# without asking; as any other user it prints the line to install them and stops.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
require_packages "${everything_packages[@]}"

cd "$root"
jobs=$(nproc)
cmake -S . -B build -DINSOL_WERROR=ON
cmake --build build -j "$jobs"
status=0
ctest --test-dir build --output-on-failure -j "$jobs" || status=$?
# Whatever ctest's status: what failed, and why each skipped test was skipped (ctest lists the
# skipped by name alone; the tests that make a full device need root, for instance).
log=build/Testing/Temporary/LastTest.log
if [ -f "$log" ]; then
  awk '/: Skipped$/ { if ((getline reason) > 0 && (getline name) > 0) {
         sub(/^\[  SKIPPED \] /, "", name); sub(/ \(.*$/, "", name); skipped[name] = reason } }
       END { n = 0; for (t in skipped) n++
             if (n > 0) { print n " skipped, and why:"; for (t in skipped) print "  " t ": " skipped[t] } }' \
    "$log"
fi
failed=build/Testing/Temporary/LastTestsFailed.log
if [ "$status" -ne 0 ] && [ -s "$failed" ]; then
  awk '{ sub(/^[0-9]*:/, "  "); names[NR] = $0 }
       END { print NR " failed:"; for (i = 1; i <= NR; i++) print names[i] }' "$failed"
fi
exit "$status"
