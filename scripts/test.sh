#!/usr/bin/env bash
# Installs what is missing, builds Korvel twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole test suite in both, runs the fuzz targets briefly
# (scripts/fuzz.sh), then cross-builds the Windows program and runs its tests under Wine
# (scripts/build-windows.sh). Exits non-zero on any failure. The kernel tests make their own
# network namespaces, so this runs as root.
set -euo pipefail
cd "$(dirname "$0")/.."
gate_start=$(date +%s)

if [ "$(id -u)" -ne 0 ]; then
  echo "The kernel tests create network namespaces: run this as root (sudo $0)." >&2
  exit 1
fi

scripts/install-deps.sh --test

jobs=$(nproc)

# Each stage says how long it took, so that the gate's time can be read off any run.
timed() {
  local name=$1 start
  shift
  start=$(date +%s)
  "$@"
  echo "-- $name took $(($(date +%s) - start)) s"
}

run_suite() {
  local dir=$1
  shift
  timed "configure and build $dir" build_tree "$dir" "$@"
  timed "tests in $dir" ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

build_tree() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DKORVEL_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
}

echo "== Build and test"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== Build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKORVEL_SANITIZE=ON -DKORVEL_BUILD_BENCH=OFF

# --- Fuzzing (scripts/fuzz.sh) ---------------------------------------------------------------
# Every seed in fuzz/corpus/, then each target for a fixed 40 s, one target per core at a time
# (about 2.5 minutes in all on two cores); a crash or a broken check fails the suite.
# `scripts/fuzz.sh --seconds 1800` runs longer.
echo "== Fuzz targets"
timed "fuzzing" scripts/fuzz.sh --seconds 40
# --- end of fuzzing ---------------------------------------------------------------------------

echo "== Windows: cross-build korvel.exe and run its tests under Wine"
timed "Windows build" scripts/build-windows.sh
timed "Windows tests under Wine" ctest --test-dir build-windows --output-on-failure -j "$jobs"
echo "The whole gate took $(($(date +%s) - gate_start)) s"
