#!/usr/bin/env bash
# Builds, or removes, a small and realistic network inside throwaway network namespaces, for
# trying Korvel without touching the machine's own routes and for kernel tests.
#
#   sandbox-network.sh NAME            create namespace NAME (the machine) and NAME-up (its
#                                      upstream: the routers behind the gateways)
#   sandbox-network.sh --remove NAME   remove both again; missing ones are not an error
#
# The machine NAME holds:
#   eth0   wired, veth, addresses 192.168.1.23/24 and 172.20.4.23/24, default route via
#          192.168.1.1 with metric 100
#   wlan0  wireless-like, veth, alias "Wireless Network Adapter (sandbox)", address
#          192.168.50.23/24 with a finite lifetime (as a DHCP lease has), default route via
#          192.168.50.1 with metric 600, protocol dhcp
#   tun0   a tun device (a veth named tun0 where tun is missing), address 10.8.0.6/24, no gateway,
#          and an on-link route to 10.200.0.0/16
#   table 100: a default route via 192.168.1.254 and 203.0.113.0/24 via the same router, used
#          for traffic from 172.20.4.23
#   main:  a blackhole route to 198.51.100.0/24, an unreachable route to 10.66.0.0/16 and a
#          multipath route to 192.0.2.0/24 through both gateways
#
# Every link is made inside the namespaces (ip -n), never in the namespace this script runs in.
# Needs root.
set -euo pipefail

usage() {
  echo "usage: $0 NAME | $0 --remove NAME" >&2
  exit 2
}

check_name() {
  if ! [[ $1 =~ ^[A-Za-z0-9_.][A-Za-z0-9_.-]{0,60}$ ]]; then
    echo "$0: '$1' is not a usable namespace name" >&2
    exit 2
  fi
}

namespace_exists() {
  [ -e "/run/netns/$1" ]
}

remove_network() {
  local name=$1 status=0
  for ns in "$name-up" "$name"; do
    if namespace_exists "$ns"; then
      ip netns delete "$ns" || status=1
    fi
  done
  return "$status"
}

# The tunnel-like adapter: a real tun device, as a VPN client makes one; without /dev/net/tun a
# veth of the same name stands in (its peer stays in the upstream namespace, down).
add_tunnel_link() {
  local name=$1
  if ip -n "$name" tuntap add dev tun0 mode tun 2>/dev/null; then
    return
  fi
  ip -n "$name" link add tun0 type veth peer name tun0-peer netns "$name-up"
}

build_network() {
  local name=$1
  local ns=(ip -n "$name")
  local up=(ip -n "$name-up")

  ip netns add "$name"
  ip netns add "$name-up"
  "${ns[@]}" link set lo up
  "${up[@]}" link set lo up

  # The upstream side: a wired router with two addresses and a wireless access point.
  "${ns[@]}" link add eth0 address 02:6b:76:00:01:23 type veth peer name eth0-gw netns "$name-up"
  "${ns[@]}" link add wlan0 address 02:6b:76:00:50:23 type veth peer name wlan0-ap \
    netns "$name-up"
  "${up[@]}" address add 192.168.1.1/24 dev eth0-gw
  "${up[@]}" address add 192.168.1.254/24 dev eth0-gw
  "${up[@]}" address add 192.168.50.1/24 dev wlan0-ap
  "${up[@]}" link set eth0-gw up
  "${up[@]}" link set wlan0-ap up

  # The wired adapter.
  "${ns[@]}" address add 192.168.1.23/24 dev eth0
  "${ns[@]}" address add 172.20.4.23/24 dev eth0
  "${ns[@]}" link set eth0 up
  "${ns[@]}" route add default via 192.168.1.1 dev eth0 proto static metric 100

  # The wireless-like adapter, with a leased address and its own, less preferred, gateway.
  "${ns[@]}" link set dev wlan0 alias "Wireless Network Adapter (sandbox)"
  "${ns[@]}" address add 192.168.50.23/24 dev wlan0 valid_lft 86400 preferred_lft 86400
  "${ns[@]}" link set wlan0 up
  "${ns[@]}" route add default via 192.168.50.1 dev wlan0 proto dhcp metric 600

  # The tunnel-like adapter: an address and a route through it, no gateway.
  add_tunnel_link "$name"
  "${ns[@]}" address add 10.8.0.6/24 dev tun0
  "${ns[@]}" link set tun0 up
  "${ns[@]}" route add 10.200.0.0/16 dev tun0 proto static

  # Another table, chosen by a rule for the wired adapter's second address.
  "${ns[@]}" route add default via 192.168.1.254 dev eth0 table 100
  "${ns[@]}" route add 203.0.113.0/24 via 192.168.1.254 dev eth0 table 100
  "${ns[@]}" rule add from 172.20.4.23 table 100 priority 1000

  # Routes that go nowhere, and one spread over both gateways.
  "${ns[@]}" route add blackhole 198.51.100.0/24
  "${ns[@]}" route add unreachable 10.66.0.0/16
  "${ns[@]}" route add 192.0.2.0/24 proto static \
    nexthop via 192.168.1.1 dev eth0 weight 1 \
    nexthop via 192.168.50.1 dev wlan0 weight 2
}

if [ "$(id -u)" -ne 0 ]; then
  echo "$0 creates network namespaces and needs root." >&2
  exit 1
fi

case "${1:-}" in
  --remove)
    [ $# -eq 2 ] || usage
    check_name "$2"
    remove_network "$2"
    ;;
  -* | "")
    usage
    ;;
  *)
    [ $# -eq 1 ] || usage
    check_name "$1"
    for ns in "$1" "$1-up"; do
      if namespace_exists "$ns"; then
        echo "$0: network namespace '$ns' already exists; not touching it" >&2
        exit 1
      fi
    done
    if ! (build_network "$1"); then
      echo "$0: building the network in '$1' failed; removing it again" >&2
      remove_network "$1" || true
      exit 1
    fi
    ;;
esac
