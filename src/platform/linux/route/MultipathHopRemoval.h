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
// - no equal route behind it (it is last of its equals, or alone): the route less the hop is
//   created behind it, then the route is deleted exactly, so no other route can be overwritten;
// - it is first of its equals, with equals behind: the table is read again, and only while the
//   route is still, byte for byte, the group's first and only look-alike (else EAGAIN), and the
//   kernel still confirms it exactly (ConfirmScannedRoute), is it replaced in place by itself less
//   the hop; the kernel replaces the group's first route;
// - it stands between equals: refused (EBUSY), since no request could keep its place;
// - a twin (RouteScan::twin): refused (ENOTUNIQ).
// A refusal at any step leaves the route as it was: a replace or create the kernel refuses
// (a hop left on a link that is down, say) changes nothing, and when the exact delete after a
// create fails, the created route is deleted again.
Error RemoveMultipathHop(NetlinkConnection& connection, const RouteScan& scan);

}  // namespace korvel::linux_platform
