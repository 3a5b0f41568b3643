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
ctest --test-dir build --output-on-failure -j "$jobs"
