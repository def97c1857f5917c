#pragma once

#include "platform/linux/LinuxError.h"
#include "platform/linux/NetlinkConnection.h"

namespace korvel::linux_platform {

// Takes the next hop that row was read from out of its multipath route and leaves the route's
// other next hops in place. The kernel has no request for that (a delete that names one gateway
// matches a multipath route by its first next hop and removes the whole route), so the route is
// read again and rewritten without that hop:
// - when it is the first route of its table with that destination, prefix length, tos and
//   priority, the kernel's replace targets exactly it, and it is replaced in one step;
// - otherwise a replace would hit the earlier route, so the route without the hop is added
//   behind it first and the route itself then deleted by all its next hops. No moment passes
//   without a route; the rewritten route ends up last among its equals.
Error RemoveMultipathHop(NetlinkConnection& connection, const ForwardRow& row);

}  // namespace korvel::linux_platform
