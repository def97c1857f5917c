#include "platform/linux/route/RouteChange.h"

#include <optional>

#include "platform/linux/netlink/NetlinkConnection.h"
#include "platform/linux/route/LinuxRouteKey.h"
#include "platform/linux/route/MultipathHopRemoval.h"
#include "platform/linux/route/RouteRequest.h"
#include "platform/linux/route/RouteScan.h"

namespace korvel::linux_platform {

Error CreateRoute(NetlinkConnection& connection, const ForwardRow& row) {
  std::optional<NetlinkRequest> request;
  if (Error status = BuildCreateRequest(row, request); status != kOk) {
    return status;
  }
  return connection.Command(*request);
}

Error DeleteRoute(NetlinkConnection& connection, const ForwardRow& row) {
  LinuxRouteKey key = DecodeRouteKey(row.key);
  // The hops of a route that uses a nexthop group belong to the group, which other routes may
  // share; taking one out would turn the route into one that no longer uses the group.
  if (key.nextHopCount > 1 && key.nexthopId != 0) {
    return EOPNOTSUPP;
  }
  std::optional<RouteScan> scan;
  if (Error error = ScanForRow(connection, row, scan); error != kOk) {
    return error;
  }
  return DeleteFoundRoute(connection, row, scan);
}

Error DeleteFoundRoute(NetlinkConnection& connection, const ForwardRow& row,
                       const std::optional<RouteScan>& scan) {
  const LinuxRouteKey key = DecodeRouteKey(row.key);
  if (key.nextHopCount > 1 && key.nexthopId != 0) {
    return EOPNOTSUPP;
  }
  if (!scan) {
    return ESRCH;
  }
  if (scan->twin) {
    return ENOTUNIQ;
  }
  if (Error hidden = ConfirmScannedRoute(connection, *scan); hidden != kOk) {
    return hidden;
  }
  if (key.nextHopCount > 1) {
    return RemoveMultipathHop(connection, *scan);
  }
  return DeleteScannedRoute(connection, *scan);
}

}  // namespace korvel::linux_platform
