# Sourced by the commands in scripts/: makes sure Debian packages are installed.
#
# require_packages PACKAGE...
#   Returns at once when every package is installed. Otherwise, as root, installs the missing
#   ones without asking (refreshing the package lists first when they are empty, or when the
#   install fails on stale lists); as any other user, prints the exact line to run as root and
#   ends the command with status 1.

require_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local install=(apt-get install -y --no-install-recommends "${missing[@]}")
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing: ${missing[*]}" >&2
    echo "Install them as root (for example with su -), then run this command again:" >&2
    echo "  apt-get update && ${install[*]}" >&2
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
