#pragma once

#include <linux/netlink.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkConnection.h"
#include "platform/linux/route/RouteMessage.h"

namespace korvel::linux_platform {

// Receives each listed IPv4 route with the message it came from.
using RouteVisitor = std::function<Error(const RouteFacts&, const nlmsghdr&)>;

// Dumps the IPv4 routes of one table (0: every table) in the kernel's order, cached clones left
// out. restart() runs before a dump that the kernel interrupted is started again.
Error VisitIpv4Routes(NetlinkConnection& connection, uint32_t table, const RouteVisitor& visit,
                      const std::function<void()>& restart);

// Default routes are all that the interface metric and the adapters' gateways need. The kernel
// dumps a table in ascending order of destination (a walk of its trie), so every default route
// comes before the first route whose destination is not 0.0.0.0: a visitor that sees one may stop
// the dump (kReplyHasEnough) instead of reading a full table for a handful of routes.
inline bool IsPastDefaultRoutes(const RouteFacts& facts) {
  return facts.destination != 0;
}

// Every IPv4 route of every table as forwarding rows, one per next hop, in the kernel's order.
Error DumpForwardRows(NetlinkConnection& connection, ForwardTableBlock& rows);

}  // namespace korvel::linux_platform
