#!/usr/bin/env bash
# The installed package as another project uses it: installs the build into a temporary prefix,
# builds the example against that prefix alone (with CMake's find_package, then with pkg-config),
# runs it and compares its curve with the installed insol-grid's, and asks each installed program
# for its version. Everything happens in a temporary folder, removed at the end.
# Usage: check_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/insol-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

# The manual shows the example exactly as it is built here.
/usr/bin/python3 - "$source" <<'PYTHON'
import pathlib
import re
import sys
source = pathlib.Path(sys.argv[1])
section = (source / "docs" / "cpp.md").read_text(encoding="utf-8")
blocks = dict(re.findall(r"```(cpp|cmake)\n(.*?)```", section, re.S))
code = re.findall(r"```cpp\n(.*?)```", section, re.S)
assert code == [(source / "examples" / name).read_text(encoding="utf-8")
                for name in ("insolation_65n.cpp", "annual_mean_grid.cpp")], "the manual's C++"
assert blocks["cmake"] == (source / "examples/CMakeLists.txt").read_text(encoding="utf-8")
PYTHON

cmake --install "$build" --prefix "$prefix" >/dev/null
version=$(sed -n 's/^project(insol VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
for program in insol-grid insol-plot; do
  answer=$("$prefix/bin/$program" --version)
  [ "$answer" = "$program $version" ] || { echo "$program --version: '$answer'"; exit 1; }
done
[ -f "$prefix/share/insol/INSOL.IN" ] || { echo "no installed INSOL.IN"; exit 1; }
# grep reads the whole page (no -q): a pipe closed after the first match would stop man with
# SIGPIPE once the page outgrows the pipe's buffer, which pipefail reports as a failure.
for page in insol insol-grid insol-plot; do
  MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1" | sed "s/.\x08//g" | grep "^NAME" >/dev/null ||
    { echo "no installed man page $page(1)"; exit 1; }
done

# With CMake: only the installed prefix is known to the example's project.
cmake -S "$source/examples" -B "$scratch/example" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/example" >/dev/null
mkdir "$scratch/run"
(cd "$scratch/run" && "$scratch/example/insolation_65n") >"$scratch/cmake.csv"

(cd "$scratch/run" && "$scratch/example/annual_mean_grid") >"$scratch/annual.csv"

# With pkg-config: the same programs compiled by hand (a shared library found where it lies).
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
coefficients=$(pkg-config --variable=coefficientfile insol)
for example in insolation_65n annual_mean_grid; do
  # shellcheck disable=SC2046
  g++ -std=c++17 -o "$scratch/$example" "$source/examples/$example.cpp" \
    -DINSOL_COEFFICIENT_FILE="\"$coefficients\"" $(pkg-config --cflags --libs insol) \
    -Wl,-rpath,"$(pkg-config --variable=libdir insol)"
done
(cd "$scratch/run" && "$scratch/insolation_65n") >"$scratch/pkg-config.csv"
cmp "$scratch/cmake.csv" "$scratch/pkg-config.csv"
(cd "$scratch/run" && "$scratch/annual_mean_grid") | cmp - "$scratch/annual.csv"

# The installed insol-grid, run where no INSOL.IN lies, finds the installed copy and gives the
# same numbers.
(cd "$scratch/run" && "$prefix/bin/insol-grid" --epochs -1000:0 --latitudes 65 --longitudes 90) |
  awk -F, 'NR == 1 { print "epoch_kyr,insolation_w_m2"; next } { print $1 "," $4 }' \
    >"$scratch/grid.csv"
cmp "$scratch/cmake.csv" "$scratch/grid.csv"
(cd "$scratch/run" && "$prefix/bin/insol-grid" --epochs -10:0 --latitudes -90:90:30 \
  --quantity annual) | cmp - "$scratch/annual.csv"
(cd "$scratch/run" && "$prefix/bin/insol-grid" --format netcdf --output g.nc --latitudes 65 \
  --longitudes 90)
/usr/bin/python3 - "$scratch/run/g.nc" "$prefix/bin/../share/insol/INSOL.IN" <<'PYTHON'
import sys
import netCDF4
used = netCDF4.Dataset(sys.argv[1]).coefficient_file
assert used == sys.argv[2], (used, sys.argv[2])
PYTHON
[ "$(wc -l <"$scratch/cmake.csv")" = 1002 ]

# The installed Python module finds the installed coefficient file.
if [ -d "$prefix"/lib/python3*/dist-packages/insol ]; then
  (cd "$scratch/run" && PYTHONPATH=$(echo "$prefix"/lib/python3*/dist-packages) /usr/bin/python3 -B -c "
import os, insol
assert os.path.samefile(insol.default_coefficient_places()[1], '$prefix/share/insol/INSOL.IN')
print(insol.daily_insolation(65, 90, 0))" >/dev/null)
fi
echo "the installed package builds the example, whose curve is insol-grid's"
