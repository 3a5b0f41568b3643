# shellcheck shell=bash
# Sourced by the commands in scripts/: makes sure Debian packages are installed.
#
# require_packages PACKAGE...
#   Returns at once when every package is installed. Otherwise, as root, installs the missing
#   ones without asking (refreshing the package lists first when they are empty, or when the
#   install fails on stale lists); as any other user, prints the exact line to run as root, for
#   every package that any command of the README needs (everything_packages), so that one trip
#   as root does for all of them, and ends the command with status 1.

# What the tests and every other command of the README need (scripts/test.sh installs them).
# chromium-sandbox: Chromium's setuid sandbox, for a user where unprivileged user namespaces are
# not allowed (in a chroot, for instance).
everything_packages=(cmake g++ make python3
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libnetcdf-dev libdeflate-dev
  python3-xarray python3-netcdf4 python3-numpy librsvg2-bin libpng-dev netcdf-bin cdo nco
  udunits-bin python3-dev pybind11-dev python3-pybind11 python3-pytest python3-mpmath pkg-config
  python3-venv python3-setuptools python3-wheel python3-dask python3-distributed python3-zarr
  jupyter-nbconvert python3-ipykernel python3-matplotlib mkdocs man-db
  emscripten chromium chromium-driver chromium-sandbox python3-selenium
  time git clang-14 libclang-rt-14-dev)

# The packages among the arguments that are not installed.
missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
      echo "$package"
  done
}

require_packages() {
  local missing=()
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0

  local install=(apt-get install -y --no-install-recommends "${missing[@]}")
  if [ "$(id -u)" -ne 0 ]; then
    local all=()
    mapfile -t all < <(missing_packages "${missing[@]}" "${everything_packages[@]}" | sort -u)
    echo "These packages are missing: ${missing[*]}" >&2
    echo "Install them as root (for example with su -), with what the other commands of the" >&2
    echo "README need, then run this command again:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${all[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  if ! compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
    apt-get update
  fi
  if ! "${install[@]}"; then
    apt-get update
    "${install[@]}"
  fi
}
