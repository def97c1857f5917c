#pragma once

#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkConnection.h"

namespace korvel::linux_platform {

// Makes the row's route (see BuildCreateRequest).
Error CreateRoute(NetlinkConnection& connection, const ForwardRow& row);

// Deletes exactly the route the row was read from; for one next hop of a multipath route, only
// that next hop. One hop of a route that uses a nexthop group is refused (EOPNOTSUPP) and route
// and group stay as they are; nexthop objects themselves are never deleted.
Error DeleteRoute(NetlinkConnection& connection, const ForwardRow& row);

}  // namespace korvel::linux_platform
