#pragma once

#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkRequest.h"
#include "platform/linux/route/RouteMessage.h"

namespace korvel::linux_platform {

// How the kernel picks the route an RTM_DELROUTE removes (net/ipv4/fib_trie.c,
// fib_table_delete): among the routes of the table with the request's destination, prefix length
// and tos, in table order, the first one that agrees with the request on type (unless 0), scope
// (unless RT_SCOPE_NOWHERE), preferred source (unless 0), protocol (unless 0), on what
// fib_nh_match compares (net/ipv4/fib_semantics.c: priority unless 0; the nexthop id when named;
// else interface and gateway and realm of the first next hop, when named, with encapsulation
// only then; else, for RTA_MULTIPATH, each next hop of the route in turn against the request's
// hop of the same place: interface unless 0, gateway and realm when present, a request with
// fewer hops than the route matching nothing, extra request hops ignored), and on every metric
// the request names (fib_metrics_match). Next-hop flags (onlink), weights and everything the
// request leaves out count as "any".

// One next hop as a delete compares it. In a request, a gateway or realm is named only when
// hasGateway / hasFlow says so.
struct HopMatch {
  uint32_t ifIndex = 0;
  uint32_t gateway = 0;  // network byte order
  bool hasGateway = false;
  uint32_t flow = 0;  // realm (RTA_FLOW)
  bool hasFlow = false;
};

// The metrics a route can carry, by RTAX_* type.
constexpr size_t kMetricSlots = 32;

// A route as fib_table_delete compares it, or a request as the kernel reads it.
struct RouteMatch {
  uint8_t type = 0;
  uint8_t scope = RT_SCOPE_NOWHERE;
  uint8_t protocol = 0;
  uint32_t preferredSource = 0;
  uint32_t priority = 0;
  uint32_t nexthopId = 0;
  bool multipath = false;
  std::vector<HopMatch> hops;
  std::array<uint32_t, kMetricSlots> metrics{};  // by type; 0: absent
  std::bitset<kMetricSlots> namedMetrics;        // in a route: those it carries
  std::string congestionControl;                 // RTAX_CC_ALGO, by name
};

// What a dumped IPv4 route (as ParseRouteMessage accepted it) holds of what a delete compares.
Error ReadRouteMatch(const nlmsghdr& route, RouteMatch& match);

// The request that names target as exactly as the kernel lets a delete name a route: everything
// above that the target has, each numeric metric (0 where the target has none, features
// included), its next hops as RTA_MULTIPATH (a single hop as a one-hop list) each with its realm,
// 0 included. Left unnamed, because the kernel has no way to ask for them: priority 0, preferred
// source none, protocol 0, no gateway, a gateway of another family, encapsulation, no congestion-
// control algorithm, next-hop flags (on-link and those the kernel keeps but never dumps) and
// weights.
RouteMatch NameForDelete(const RouteMatch& target);

// Would the kernel delete route for request, were route the first of its group to be tried?
bool KernelWouldDelete(const RouteMatch& request, const RouteMatch& route);

// The RTM_DELROUTE message for request, in the table, destination, prefix length and tos of the
// route facts describe.
Error BuildExactDeleteRequest(const RouteFacts& facts, const RouteMatch& request,
                              std::optional<NetlinkRequest>& message);

}  // namespace korvel::linux_platform
