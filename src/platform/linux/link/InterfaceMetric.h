#pragma once

#include <cstdint>

#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkConnection.h"

namespace korvel::linux_platform {

// Does the kernel know a link with this index? Unknown: a non-zero status.
Error CheckInterfaceIndex(NetlinkConnection& connection, uint32_t index);

// The interface's metric: the priority of the first IPv4 default route of the main table with a
// next hop through it (a multipath route's next hops count). None: ENOENT. Read afresh
// on every call.
Error ReadInterfaceMetric(NetlinkConnection& connection, uint32_t index, uint32_t* metric);

}  // namespace korvel::linux_platform
