#pragma once

#include "platform/ForwardRow.h"
#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkConnection.h"

namespace korvel::linux_platform {

// Takes the next hop that row was read from out of its multipath route and leaves the route's
// other next hops in place. The kernel has no request for that (a delete that names one gateway
// matches a multipath route by its first next hop and removes the whole route, and a replace
// acts on whichever equal route is first at that moment), so the route is read again, deleted by
// all it is (every next hop named, which matches no other route), and created again without the
// hop, behind its equals. When the exact delete fails nothing else is done. When the new route
// is refused, the route as it was is put back, and the refusal is the answer.
Error RemoveMultipathHop(NetlinkConnection& connection, const ForwardRow& row);

}  // namespace korvel::linux_platform
