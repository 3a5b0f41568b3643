#!/usr/bin/env bash
# Builds everything and runs every test. First installs what a fresh machine lacks for the tests
# and for every other command of the README (benchmarks, fuzzing, the numpy comparison): as root
# without asking; as any other user it prints the line to install them and stops.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
require_packages cmake g++ make python3 \
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libnetcdf-dev \
  python3-xarray python3-netcdf4 python3-numpy librsvg2-bin libpng-dev netcdf-bin cdo nco \
  python3-dev pybind11-dev python3-pybind11 python3-pytest python3-mpmath pkg-config \
  python3-venv python3-setuptools python3-wheel python3-dask python3-distributed python3-zarr \
  jupyter-nbconvert python3-ipykernel python3-matplotlib mkdocs \
  time git clang-14 libclang-rt-14-dev

cd "$root"
jobs=$(nproc)
cmake -S . -B build -DINSOL_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
