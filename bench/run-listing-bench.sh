#!/usr/bin/env bash
# Loads N routes into a throwaway network namespace with `ip -batch` and runs the listing and
# route-change benchmarks there, side by side with the bare kernel dump and ip. The namespace is
# removed on every way out. The machine's load goes with the figures: they mean little without it.
# It first builds the benchmarks in BUILD_DIR (configuring it when it holds no build yet, turning
# the benchmarks on when they are off), as the owner of that folder, so that a run through sudo
# leaves no root-owned files in the user's build.
# Usage (as root): bench/run-listing-bench.sh BUILD_DIR [N ...]   (default N: 10000 100000 1000000)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

build=${1:?usage: $0 BUILD_DIR [N ...]}
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 1000000)
[ "$(id -u)" -eq 0 ] || { echo "run as root: it makes a network namespace" >&2; exit 1; }
build=$(realpath -m "$build")

# Runs a command as the owner of the build folder (of the nearest folder above it that exists).
as_build_owner() {
  local folder=$build owner
  while [ ! -e "$folder" ]; do folder=$(dirname "$folder"); done
  owner=$(stat -c %U "$folder")
  if [ "$owner" = root ] || [ "$owner" = UNKNOWN ]; then
    "$@"
  else
    runuser -u "$owner" -- "$@"
  fi
}

build_benchmarks() {
  "$repo/scripts/install-deps.sh"
  if [ -f "$build/CMakeCache.txt" ]; then
    as_build_owner cmake -S "$repo" -B "$build" -DKORVEL_BUILD_BENCH=ON >/dev/null
  else
    as_build_owner cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=ON >/dev/null
  fi
  local targets=(korvel_bench_listing korvel_bench_changes)
  if grep -q '^KORVEL_BUILD_GUI:BOOL=ON$' "$build/CMakeCache.txt"; then
    targets+=(korvel_bench_press)
  fi
  as_build_owner cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
}
echo "== Build the benchmarks in $build"
build_benchmarks

ns="korvel-bench-$$"
cleanup() { ip netns del "$ns" 2>/dev/null || true; }
trap cleanup EXIT INT TERM HUP

for n in "${sizes[@]}"; do
  cleanup
  ip netns add "$ns"
  ip -n "$ns" link set lo up
  ip -n "$ns" link add name bench0 type veth peer name bench1
  ip -n "$ns" addr add 192.0.2.1/24 dev bench0
  ip -n "$ns" link set bench0 up
  ip -n "$ns" link set bench1 up
  ip -n "$ns" route add default via 192.0.2.2 dev bench0
  batch=$(mktemp)
  awk -v n="$n" 'BEGIN {
    for (i = 0; i < n; i++)
      printf "route add %d.%d.%d.0/24 via 192.0.2.2 dev bench0\n", 1 + int(i / 65536), int(i / 256) % 256, i % 256
  }' >"$batch"
  echo "== $n routes (loading...)"
  ip -n "$ns" -batch "$batch"
  rm -f "$batch"
  echo "load: $(uptime)"
  ip netns exec "$ns" "$build/bench/korvel_bench_listing" 5
  if [ -x "$build/bench/korvel_bench_press" ]; then
    ip netns exec "$ns" env QT_QPA_PLATFORM=offscreen "$build/bench/korvel_bench_press" 5
  fi
  ip netns exec "$ns" "$build/bench/korvel_bench_changes" 5
done
