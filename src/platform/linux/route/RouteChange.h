#pragma once

#include <optional>

#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkConnection.h"
#include "platform/linux/route/RouteScan.h"

namespace korvel::linux_platform {

// Makes the row's route (see BuildCreateRequest).
Error CreateRoute(NetlinkConnection& connection, const ForwardRow& row);

// The one delete rule, for every caller that deletes a route Korvel listed or made: deletes
// exactly the route the row was read from, found again in one dump of its table by its whole
// identity (ESRCH when it is not there), and named in the request by everything the kernel lets
// a delete name. Refused with ENOTUNIQ, nothing touched: when a route ahead of it in that dump
// would also match the request (the kernel deletes the first route that agrees on what was named,
// and has no way to name no preferred source, no gateway, no encapsulation, no congestion-control
// algorithm or a hop's flags); when a second route carries the row's whole identity (a twin that
// differs only in flags the kernel keeps but never dumps, ahead or behind: which one is the row's
// cannot be known); and when the kernel, asked whether a route of exactly the dumped make is
// there (ConfirmScannedRoute), says no (the one shown carries such hidden flags). For one next hop
// of a multipath route, only that next hop goes (RemoveMultipathHop). One hop of a route that uses
// a nexthop group is refused (EOPNOTSUPP) and route and group stay as they are; nexthop objects
// themselves are never deleted.
Error DeleteRoute(NetlinkConnection& connection, const ForwardRow& row);

// DeleteRoute's steps after the dump: the row's route as that dump found it (scan, empty when it
// was not there) deleted or refused by the same rule. For callers that find several routes in one
// dump.
Error DeleteFoundRoute(NetlinkConnection& connection, const ForwardRow& row,
                       const std::optional<RouteScan>& scan);

}  // namespace korvel::linux_platform
