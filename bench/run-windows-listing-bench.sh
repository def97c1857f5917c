#!/usr/bin/env bash
# "List" of the Windows build under Wine against one bare two-call read, with N routes loaded by
# `ip -batch` into a private network namespace that this script makes (unshare) and that goes
# with it: Wine's view of the network is the namespace its wineserver runs in, so the prefix is
# made and used inside. Builds the Windows bench first (build-windows, with the bench on).
# Usage (as root): bench/run-windows-listing-bench.sh [N ...]   (default N: 200000)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${KORVEL_BENCH_NAMESPACE:-}" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "run as root: it makes a network namespace" >&2; exit 1; }
  scripts/build-windows.sh -DKORVEL_BUILD_BENCH=ON >/dev/null
  exec env KORVEL_BENCH_NAMESPACE=1 unshare --net -- bash "$0" "$@"
fi

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(200000)
bench=$PWD/build-windows/bench/korvel_bench_windows_listing.exe
wine_run=$PWD/cmake/wine-run.sh
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
work=$(mktemp -d /tmp/korvel-wine-bench.XXXXXX)
export WINEPREFIX=$work/prefix
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT

ip link set lo up
ip link add name bench0 type veth peer name bench1
ip addr add 192.0.2.1/24 dev bench0
ip link set bench0 up
ip link set bench1 up
ip route add default via 192.0.2.2 dev bench0
"$wine_run" wineboot -i >/dev/null 2>&1
loaded=0
for n in "${sizes[@]}"; do
  awk -v from="$loaded" -v n="$n" 'BEGIN {
    for (i = from; i < n; i++)
      printf "route add %d.%d.%d.0/24 via 192.0.2.2 dev bench0\n", 1 + int(i / 65536), int(i / 256) % 256, i % 256
  }' >"$work/batch"
  ip -batch "$work/batch"
  loaded=$n
  echo "== $n routes; load: $(uptime)"
  "$wine_run" "$bench" 5 | tr -d '\r'
done
