#pragma once

#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/ForwardTableBlock.h"
#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkPolicy.h"
#include "platform/linux/route/LinuxRouteKey.h"

namespace korvel::linux_platform {

// One next hop of a route: its gateway (network byte order, 0 when on-link) and interface.
struct RouteHop {
  uint32_t gateway = 0;
  bool hasGateway = false;  // also set for a gateway of another family, which reads as 0
  uint32_t ifIndex = 0;
  uint8_t weight = 0;  // rtnh_hops: the weight less one
  uint8_t flags = 0;   // RTNH_F_*
};

// The attributes of a route message, and those of one next hop inside RTA_MULTIPATH.
using RouteAttributes = AttributeTable<RTA_MAX>;

inline constexpr AttributePolicies<RTA_MAX> kRoutePolicies{
    {RTA_TABLE, AttributeKind::kU32, 0, true},
    {RTA_DST, AttributeKind::kIpv4, 0, true},
    {RTA_PRIORITY, AttributeKind::kU32, 0, true},
    {RTA_PREFSRC, AttributeKind::kIpv4, 0, true},
    {RTA_METRICS, AttributeKind::kBytes, 0, true},
    {RTA_FLOW, AttributeKind::kU32, 0, true},
    {RTA_ENCAP_TYPE, AttributeKind::kBytes, 0, true},
    {RTA_ENCAP, AttributeKind::kBytes, 0, true},
    {RTA_OIF, AttributeKind::kU32, 0, false},
    {RTA_GATEWAY, AttributeKind::kIpv4, 0, false},
    {RTA_VIA, AttributeKind::kStruct, sizeof(rtvia), false},
    {RTA_NH_ID, AttributeKind::kU32, 0, false},
    {RTA_MULTIPATH, AttributeKind::kNextHops, 0, false},
};

inline constexpr AttributePolicies<RTA_MAX> kNextHopPolicies{
    {RTA_GATEWAY, AttributeKind::kIpv4, 0, false},
    {RTA_VIA, AttributeKind::kStruct, sizeof(rtvia), false},
    {RTA_FLOW, AttributeKind::kU32, 0, false},
};

// Checks the fixed header of a route message and fills attributes by kRoutePolicies.
Error ParseRouteAttributes(const nlmsghdr& message, RouteAttributes& attributes);

// What one RTM_NEWROUTE message says, as far as the forwarding table needs it.
struct RouteFacts {
  uint8_t family = 0;
  uint8_t prefixLength = 0;
  uint8_t tos = 0;
  uint8_t protocol = 0;
  uint8_t scope = 0;
  uint8_t type = 0;
  uint32_t flags = 0;  // rtm_flags
  uint32_t table = 0;  // RTA_TABLE when present, else rtm_table
  uint32_t destination = 0;
  uint32_t priority = 0;
  bool hasPriority = false;
  uint32_t nexthopId = 0;        // RTA_NH_ID: the route uses a nexthop object (0: it does not)
  uint32_t preferredSource = 0;  // RTA_PREFSRC, network byte order (0: none)
  uint64_t extrasDigest = 0;     // see LinuxRouteKey::extrasDigest
  bool multipath = false;
  // The next hops: those of RTA_MULTIPATH, else the one of RTA_GATEWAY and RTA_OIF (which may
  // have neither, as for a blackhole route). Points into the caller's scratch vector.
  std::span<const RouteHop> hops;
};

// Reads a route message. Only IPv4 routes have their attributes read; facts->family tells the
// caller what it got. Every length is checked; a malformed message answers a status and leaves
// facts incomplete. hopScratch is reused from message to message, so a dump allocates nothing
// per route once it has seen its widest multipath route.
Error ParseRouteMessage(const nlmsghdr& message, std::vector<RouteHop>& hopScratch,
                        RouteFacts* facts);

// An IPv4 route that belongs in the forwarding table (cached clones do not).
bool IsListedIpv4Route(const RouteFacts& facts);

// The next-hop flag that says how a hop was configured and that a dump reports. The others
// either report the hop's state (dead, link down, offload, ...), which changes while the route
// stays the same route, or are kept but never dumped (pervasive and bits such as 0x20 or 0x100
// an administrator may set with raw rtnetlink): a route never shows them, so they are no part of
// what Korvel can know of it, and a request built from a dump never carries them.
constexpr uint8_t kConfiguredHopFlags = RTNH_F_ONLINK;

// The identity of the route facts describe, as the row of its next hop hop carries it.
LinuxRouteKey RouteKeyOf(const RouteFacts& facts, const RouteHop& hop);

// One forwarding row per next hop, each carrying what deleting exactly that route needs.
void AppendForwardRows(const RouteFacts& facts, std::vector<ForwardRow>& rows);
void AppendForwardRows(const RouteFacts& facts, ForwardTableBlock& rows);

}  // namespace korvel::linux_platform
