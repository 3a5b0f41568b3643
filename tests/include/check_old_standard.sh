#!/usr/bin/env bash
# A program compiled as C++11 or C++14 that includes the library's headers gets one error line,
# which says that C++17 is needed, and no cascade of errors from the rest of the headers; as C++17
# the same program compiles. Usage: check_old_standard.sh CXX INCLUDE_DIR GENERATED_INCLUDE_DIR
set -euo pipefail
compiler=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/insol-standard-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
printf '#include "insol/insol.hpp"\nint main() { return 0; }\n' >"$scratch/program.cpp"
for standard in c++11 c++14; do
  if "$compiler" -std=$standard -fsyntax-only -I"$2" -I"$3" "$scratch/program.cpp" \
    2>"$scratch/errors"; then
    echo "-std=$standard compiled"
    exit 1
  fi
  errors=$(grep -c 'error:' "$scratch/errors" || true)
  if [ "$errors" != 1 ] || ! grep -q 'needs C++17 or later' "$scratch/errors"; then
    echo "-std=$standard gave $errors error lines:"
    cat "$scratch/errors"
    exit 1
  fi
done
"$compiler" -std=c++17 -fsyntax-only -I"$2" -I"$3" "$scratch/program.cpp"
echo "older standards get one line that asks for C++17"
