#pragma once

#include <linux/netlink.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/linux/LinuxError.h"
#include "platform/linux/NetlinkConnection.h"
#include "platform/linux/RouteMessage.h"

namespace korvel::linux_platform {

// Receives each listed IPv4 route with the message it came from.
using RouteVisitor = std::function<Error(const RouteFacts&, const nlmsghdr&)>;

// Dumps the IPv4 routes of one table (0: every table) in the kernel's order, cached clones left
// out. restart() runs before a dump that the kernel interrupted is started again.
Error VisitIpv4Routes(NetlinkConnection& connection, uint32_t table, const RouteVisitor& visit,
                      const std::function<void()>& restart);

// Every IPv4 route of every table as forwarding rows, one per next hop, in the kernel's order.
Error DumpForwardRows(NetlinkConnection& connection, std::vector<ForwardRow>& rows);

}  // namespace korvel::linux_platform
