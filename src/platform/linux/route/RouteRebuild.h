#pragma once

#include <linux/netlink.h>

#include <cstddef>
#include <optional>

#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkRequest.h"
#include "platform/linux/route/RouteMessage.h"

namespace korvel::linux_platform {

// Does this dumped route hold the next hop that row was read from? Same table, destination,
// prefix length, tos, scope, type, protocol, priority, preferred source and extras, the same
// number of next hops, and one of them with the row's gateway, interface, weight and flags.
bool RouteHoldsRowHop(const RouteFacts& facts, const ForwardRow& row);

// The index of the first next hop of facts that is the row's, if any.
std::optional<size_t> RowHopIndex(const RouteFacts& facts, const ForwardRow& row);

// Rebuilds a dumped multipath route as a request of the given type and flags: the same header
// and identifying attributes (table, destination, priority, preferred source, metrics, realm)
// and every next hop of RTA_MULTIPATH but the one at skipHop (none: all of them). Next-hop flags
// the kernel only reports (dead, link down, offload) are left out. route must be a well-formed
// IPv4 RTM_NEWROUTE message, as ParseRouteMessage accepted it; anything else gives a status.
Error RebuildMultipathRoute(const nlmsghdr& route, uint16_t type, uint16_t flags,
                            std::optional<size_t> skipHop, std::optional<NetlinkRequest>& request);

// The probe ConfirmScannedRoute sends: the dumped route rebuilt whole as an RTM_NEWROUTE with
// only NLM_F_REQUEST and NLM_F_ACK, so the kernel compares it with the routes of its table and
// creates nothing. A route that uses a nexthop object is rebuilt with the object's id alone.
// Reported flags (dead, link down, offload) are left out, as in RebuildMultipathRoute.
Error BuildExistenceProbe(const nlmsghdr& route, std::optional<NetlinkRequest>& request);

}  // namespace korvel::linux_platform
