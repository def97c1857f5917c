#include "platform/linux/route/RouteDeleteBatch.h"

#include <linux/rtnetlink.h>

#include <optional>
#include <vector>

#include "platform/linux/route/LinuxRouteKey.h"
#include "platform/linux/route/MultipathHopRemoval.h"
#include "platform/linux/route/RouteScan.h"

namespace korvel::linux_platform {

Error DeleteRoutesAfterOneDump(NetlinkConnection& connection, std::span<const ForwardRow> rows) {
  if (rows.empty()) {
    return kOk;
  }
  std::vector<std::optional<RouteScan>> scans;
  if (Error error = ScanForRows(connection, RT_TABLE_MAIN, rows, scans); error != kOk) {
    return error;
  }
  Error first = kOk;
  for (size_t i = 0; i < rows.size(); ++i) {
    const LinuxRouteKey key = DecodeRouteKey(rows[i].key);
    Error error = ESRCH;
    if (key.nextHopCount > 1 && key.nexthopId != 0) {
      error = EOPNOTSUPP;  // as DeleteRoute: a nexthop group's hop is the group's
    } else if (scans[i] && key.nextHopCount > 1) {
      error = RemoveMultipathHop(connection, *scans[i]);
    } else if (scans[i]) {
      error = DeleteScannedRoute(connection, *scans[i]);
    }
    if (first == kOk && error != ESRCH) {
      first = error;
    }
  }
  return first;
}

}  // namespace korvel::linux_platform
