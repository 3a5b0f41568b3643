#!/usr/bin/env bash
# Builds the insolation explorer (the library compiled to WebAssembly, and its page) and serves it
# on this machine only, at http://127.0.0.1:PORT/ (8000 unless given), until Ctrl-C. Installs
# cmake, g++ and emscripten first when they are missing (as root; otherwise prints the line).
# The folder build/web/ also works opened from disk (build/web/index.html).
# Usage: scripts/web.sh [PORT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
require_packages cmake g++ make emscripten python3
port=${1:-8000}

cd "$root"
[ -f build/CMakeCache.txt ] || cmake -S . -B build >/dev/null
cmake -S . -B build -DINSOL_WITH_WEB=ON >/dev/null
cmake --build build --target insol_web -j "$(nproc)" >/dev/null
echo "The insolation explorer: http://127.0.0.1:$port/ (Ctrl-C stops it)"
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
