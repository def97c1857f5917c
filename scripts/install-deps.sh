#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Korvel need, and only those
# that are missing. Uses sudo when not run as root. --windows adds what the Windows cross build
# and its tests under Wine need (scripts/build-windows.sh).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools fonts-dejavu-core
  libmnl-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  iproute2 binutils file dpkg-dev
  libxml2-utils libglib2.0-bin
)
if [ "${1:-}" = --windows ]; then
  packages+=(
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 googletest
    wine64 xvfb xdotool imagemagick jq
  )
fi

# --- Route helper and Wayland -------------------------------------------------------------------
# Running: pkexec starts the route helper and polkitd authorises it; Qt's Wayland platform plugin.
# Testing: a system D-Bus of the tests' own (dbus-daemon, dbus-send), a headless Weston and Xvfb.
packages+=(pkexec polkitd qt6-wayland dbus dbus-bin weston xvfb)
# --- end of route helper and Wayland ---------------------------------------------------------

# --- Fuzzing (scripts/fuzz.sh) ---------------------------------------------------------------
# clang and its runtime libraries, libFuzzer among them (libclang_rt.fuzzer), which clang itself
# does not pull in.
packages+=(clang libclang-rt-dev)
# --- end of fuzzing ---------------------------------------------------------------------------

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
