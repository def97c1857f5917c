#!/usr/bin/env bash
# Installs the Debian 12 packages that Korvel needs, and only those that are missing. Uses sudo
# when not run as root.
#
#   install-deps.sh             what building and running Korvel need (scripts/run.sh,
#                               scripts/sandbox.sh, bench/run-listing-bench.sh)
#   install-deps.sh --fuzz      that and clang with libFuzzer, for the fuzz targets
#                               (scripts/fuzz.sh)
#   install-deps.sh --test      that and what the tests and the fuzz targets need besides
#                               (scripts/test.sh)
#   install-deps.sh --windows   that and what the Windows cross build and its tests under Wine
#                               need (scripts/build-windows.sh)
set -euo pipefail

# --- Building and running ---------------------------------------------------------------------
# xvfb gives a virtual display where there is none (xvfb-run, as Korvel's own message says).
# pkexec starts the route helper and polkitd authorises it; qt6-wayland is Qt's Wayland platform
# plugin. libseccomp narrows the route helper's system calls.
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools fonts-dejavu-core
  libmnl-dev libseccomp-dev
  iproute2 xvfb
  pkexec polkitd qt6-wayland
)

# --- Testing (scripts/test.sh) ----------------------------------------------------------------
# fonts-urw-base35 is there so that the log font is checked on the Courier it brings as well
# (tests/gui/log-font-faces.sh); the suite passes without it too.
test_packages=(
  clang-format
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  binutils file dpkg-dev lintian
  libxml2-utils libglib2.0-bin
  fonts-urw-base35
)
# The route helper's end-to-end tests: a system D-Bus of their own (dbus-daemon, dbus-send) and a
# headless Weston.
test_packages+=(dbus dbus-bin weston)
# The real dialog under Xvfb is driven with xdotool, and its window's size hints read with xprop.
test_packages+=(xdotool x11-utils)
# Fuzzing (scripts/fuzz.sh): clang and its runtime libraries, libFuzzer among them
# (libclang_rt.fuzzer), which clang itself does not pull in.
fuzz_packages=(clang libclang-rt-dev)
test_packages+=("${fuzz_packages[@]}")

# --- The Windows program (scripts/build-windows.sh) -------------------------------------------
windows_packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 googletest
  wine64 xvfb xdotool imagemagick jq
)

packages=("${run_packages[@]}")
case "${1:-}" in
  "") ;;
  --fuzz) packages+=("${fuzz_packages[@]}") ;;
  --test) packages+=("${test_packages[@]}") ;;
  --windows) packages+=("${test_packages[@]}" "${windows_packages[@]}") ;;
  *)
    echo "usage: $0 [--fuzz | --test | --windows]" >&2
    exit 2
    ;;
esac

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
