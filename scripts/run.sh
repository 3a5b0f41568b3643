#!/usr/bin/env bash
# Builds insol if needed and starts it in the working folder work/, which holds a copy of the
# default coefficient file INSOL.IN; the results file Insol.out is written there. Installs cmake
# and g++ first when they are missing (as root; otherwise prints the line to install them).
# Your shell stays in the folder it was in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
require_packages cmake g++ make

cd "$root"
# Progress is not shown; warnings and errors go to standard error and stay visible.
[ -f build/CMakeCache.txt ] || cmake -S . -B build >/dev/null
cmake --build build --target insol -j "$(nproc)" >/dev/null

mkdir -p work
[ -e work/INSOL.IN ] || cp data/INSOL.IN work/INSOL.IN
cd work
exec ../build/insol
