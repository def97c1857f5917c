#pragma once

#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkConnection.h"
#include "platform/linux/route/RouteScan.h"

namespace korvel::linux_platform {

// Takes the scanned row's next hop out of its multipath route, leaving the route's other next
// hops, and its place among the routes of the same destination, tos and priority, as they were.
// The kernel has no request for one hop, and puts a new route of such a group only first (a
// replace of the group's first route, or a create without append) or last (a create with
// append). So:
// - the route is first of its equals: it is replaced in place by itself less the hop; the kernel
//   replaces the group's first route, which the same dump showed to be this one;
// - it is last of its equals: the route less the hop is created behind it, then the route is
//   deleted exactly;
// - it stands between equals: refused (EBUSY), since no request could keep its place.
// A refusal at any step leaves the route as it was: a replace or create the kernel refuses
// (a hop left on a link that is down, say) changes nothing, and when the exact delete after a
// create fails, the created route is deleted again.
Error RemoveMultipathHop(NetlinkConnection& connection, const RouteScan& scan);

}  // namespace korvel::linux_platform
