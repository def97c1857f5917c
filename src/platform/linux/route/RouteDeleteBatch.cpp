/*
 * Looks up all given rows in a single scan of the main table, then deletes them one after another,
 * pairing rows[i] with scans[i]; if the scan fails, nothing has been deleted.
 */
#include "platform/linux/route/RouteDeleteBatch.h"

#include <linux/rtnetlink.h>

#include <optional>
#include <vector>

#include "platform/linux/route/RouteChange.h"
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
    Error error = DeleteFoundRoute(connection, rows[i], scans[i]);
    // ESRCH counts as success, since the route is already gone.
    if (first == kOk && error != ESRCH) {
      first = error;
    }
  }
  return first;
}

}  // namespace korvel::linux_platform
