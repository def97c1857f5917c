#!/usr/bin/env bash
# Remakes the seed corpus of the fuzz targets in fuzz/corpus/ from real kernel replies. It fills a
# throwaway network namespace (removed again on every way out; the machine's own links and routes
# are never touched) with routes of every kind the parsers meet, captures the raw dump replies
# there, links tiny executables with and without the version record, and writes the hand-made
# regression inputs. Needs root, and a fuzz build (scripts/fuzz.sh makes one) for the capture
# tool.
#
#   sudo scripts/fuzz-corpus.sh [BUILD-DIR]      default build-fuzz
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build-fuzz}
corpus=$repo/fuzz/corpus
capture=$build/fuzz/korvel_netlink_capture
helper_capture=$build/fuzz/korvel_route_helper_capture
helper=$build/src/programs/linux/korvel-route-helper

if [ "$(id -u)" -ne 0 ]; then
  echo "The capture needs a network namespace of its own: run this as sudo $0" >&2
  exit 1
fi
for tool in "$capture" "$helper_capture" "$helper"; do
  [ -x "$tool" ] || { echo "$0: no $tool: build the fuzz targets first" >&2; exit 1; }
done

namespace=korvel-fuzz-corpus-$$
twin_table=77
work=$(mktemp -d)
cleanup() {
  ip netns del "$namespace" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

in_ns() { ip -n "$namespace" "$@"; }

# Two veth pairs inside the namespace (this kernel's only spare link type), IPv4 and IPv6
# addresses, one of them with a finite lifetime, and routes of each shape the dump can hold.
build_network() {
  ip netns add "$namespace"
  in_ns link add wired type veth peer name wired-peer
  in_ns link add radio type veth peer name radio-peer
  in_ns link set wired alias "Wired adapter"
  for link in lo wired wired-peer radio radio-peer; do in_ns link set "$link" up; done
  in_ns addr add 192.168.10.2/24 dev wired
  in_ns addr add 192.168.10.3/24 dev wired
  in_ns addr add 10.20.0.2/16 dev radio valid_lft 600 preferred_lft 300
  in_ns -6 addr add fd00:10::2/64 dev wired nodad
  in_ns -6 neigh add fd00:10::1 lladdr 02:00:00:00:00:01 dev wired
  in_ns neigh add 192.168.10.1 lladdr 02:00:00:00:00:02 dev wired
  in_ns route add default via 192.168.10.1 dev wired metric 100
  in_ns route add default via 10.20.0.1 dev radio metric 600
  in_ns route add 10.1.0.0/16 via inet6 fd00:10::1 dev wired
  in_ns route add 10.2.0.0/16 via 192.168.10.1 tos 0x10 mtu 1400 realm 7 advmss 1300
  in_ns route add 10.3.0.0/16 via 192.168.10.1 table 4000000000 metric 5
  in_ns route add 10.4.0.0/16 via 10.20.0.1 table 300 proto 186
  in_ns route add prohibit 10.5.0.0/16
  in_ns route add throw 10.6.0.0/16 table 200
  in_ns route add blackhole 10.7.0.0/16 proto static
  in_ns route add unreachable 10.8.0.0/16 metric 9
  in_ns route add 10.9.0.0/16 proto bird metric 20 \
    nexthop via 192.168.10.1 dev wired weight 3 \
    nexthop via 10.20.0.1 dev radio onlink \
    nexthop via inet6 fd00:10::1 dev wired
  in_ns nexthop add id 1 via 192.168.10.1 dev wired
  in_ns nexthop add id 2 via 10.20.0.1 dev radio
  in_ns nexthop add id 3 group 1,2/2
  in_ns nexthop add id 4 blackhole
  in_ns route add 10.10.0.0/16 nhid 3
  in_ns route add 10.11.0.0/16 nhid 1 metric 50
  in_ns route add 10.12.0.0/16 nhid 4
  in_ns route add 10.13.0.0/24 dev radio scope link src 10.20.0.2
  # What a delete compares beyond destination and gateway: a congestion-control algorithm by name,
  # a preferred source beside a gateway, on-link, and realms on the hops of a multipath route.
  in_ns route add 10.15.0.0/16 via 192.168.10.1 src 192.168.10.3 congctl lock cubic window 9000
  in_ns route add 10.16.0.0/16 via 192.168.10.1 dev wired onlink realm 5
  in_ns route add 10.17.0.0/16 nexthop via 192.168.10.1 dev wired realm 3 \
    nexthop via 10.20.0.1 dev radio realm 4
  # The same gateway on the same link twice, once on-link: each row must find its own hop.
  in_ns route add 10.14.0.0/16 table "$twin_table" \
    nexthop via 192.168.10.1 dev wired nexthop via 192.168.10.1 dev wired onlink
}

capture_replies() {
  local raw=$work/netlink
  mkdir -p "$raw"
  ip netns exec "$namespace" "$capture" "$raw" "$twin_table"
  rm -f "$corpus"/netlink/*.bin
  cp "$raw"/*.bin "$corpus/netlink/"
  mv "$corpus/netlink/route-table-$twin_table-1.bin" \
    "$corpus/netlink/regression-multipath-onlink-twin.bin"
  rm -f "$corpus/netlink/route-table-$twin_table"-*.bin  # the reply's end alone
}

# Little-endian 32- and 16-bit values as raw bytes.
u32() {
  printf '%b' "$(printf '\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}
u16() { printf '%b' "$(printf '\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)))"; }
# A netlink header: length, type, flags, sequence 1, port 0.
header() { u32 "$1"; u16 "$2"; u16 "$3"; u32 1; u32 0; }

# The records a dialog sends to the route helper, captured between the two in the same namespace
# (after the replies above, since its deletes change the routes): the whole conversation and
# each record alone.
helper_request_seeds() {
  local dir=$corpus/route-helper
  mkdir -p "$dir"
  rm -f "$dir"/*.bin
  ip netns exec "$namespace" "$helper_capture" "$work" "$helper"
  cp "$work"/session.bin "$work"/request-*.bin "$dir/"
}

# Inputs that once crashed or misbehaved: lengths of 2^31 and more, which a signed comparison
# takes as fitting, and INT_MIN as the error code, whose negation overflows an int. (The twin
# next hops above are one too: a row of the on-link one did not find its own hop.)
regression_seeds() {
  local dir=$corpus/netlink
  header 0xF0000000 1 0 >"$dir/regression-noop-length-f0000000.bin"              # NLMSG_NOOP
  header 0x80000010 24 0x2 >"$dir/regression-newroute-length-80000010.bin"      # RTM_NEWROUTE
  { header 20 3 0x2; u32 0x80000000; } >"$dir/regression-done-int-min.bin"       # NLMSG_DONE
  { header 36 2 0; u32 0x80000000; header 16 24 0x5; } >"$dir/regression-error-int-min.bin"
}

# One forwarding row's fourteen fields.
row() { for value in "$@"; do u32 "$value"; done; }

# Rows for the listing text: the first byte picks the table read's failures (see the target).
listing_seeds() {
  local dir=$corpus/listing
  mkdir -p "$dir"
  rm -f "$dir"/*.bin
  { printf '\x00'
    row 0 0 0 0x010aa8c0 2 4 3 0 0 100 0xFFFFFFFF 0xFFFFFFFF 0xFFFFFFFF 0xFFFFFFFF
    row 0x0000010a 0x0000ffff 0 0 3 2 2 0 0 0 0xFFFFFFFF 0xFFFFFFFF 0xFFFFFFFF 0xFFFFFFFF
    row 0x0000020a 0x0000ffff 0 0x010aa8c0 0x80000000 9 77 5 6 0xFFFFFFFF 0 0 0 0
  } >"$dir/rows-three.bin"
  printf '\x00' >"$dir/rows-none.bin"
  printf '\x01' >"$dir/fail-sizing-call.bin"
  printf '\x06' >"$dir/fail-fill-and-heap.bin"
}

# A tiny program with the build's own record writer (versions 1.0.0.2), one without it, and one
# with a build-id note in front of the record's.
elf_seeds() {
  local dir=$corpus/elf
  mkdir -p "$dir"
  rm -f "$dir"/*
  sed 's/@KORVEL_FILE_VERSION_PARTS@/1, 0, 0, 2/; s/@KORVEL_PRODUCT_VERSION_PARTS@/1, 0, 0, 2/' \
    "$repo/cmake/VersionNote.cpp.in" >"$work/VersionNote.cpp"
  # shellcheck disable=SC2054  # the commas belong to the linker options
  local link=(c++ -std=c++20 -Os -static -nostdlib -s -Wl,-z,noseparate-code -I"$repo/src"
              "$repo/fuzz/tools/tiny_program.cpp")
  "${link[@]}" -Wl,--build-id=none "$work/VersionNote.cpp" -o "$dir/with-record"
  "${link[@]}" -Wl,--build-id=none -o "$dir/without-record"
  "${link[@]}" -Wl,--build-id=sha1 "$work/VersionNote.cpp" -o "$dir/with-record-and-build-id"
}

mkdir -p "$corpus/netlink"
build_network
capture_replies
helper_request_seeds
regression_seeds
listing_seeds
elf_seeds
echo "Seeds written to $corpus:"
find "$corpus" -type f | sort | sed "s|^$repo/||"
