/*
 * Turns forwarding rows into kernel route changes: a request is built from the row and sent as a
 * command that waits for its acknowledgement. If building fails, nothing is sent.
 */
#include "platform/linux/RouteChange.h"

#include <optional>

#include "platform/linux/LinuxRouteKey.h"
#include "platform/linux/MultipathHopRemoval.h"
#include "platform/linux/NetlinkConnection.h"
#include "platform/linux/RouteRequest.h"

namespace korvel::linux_platform {

Error CreateRoute(NetlinkConnection& connection, const ForwardRow& row) {
  std::optional<NetlinkRequest> request;
  if (Error status = BuildCreateRequest(row, request); status != kOk) {
    return status;
  }
  return connection.Command(*request);
}

Error DeleteRoute(NetlinkConnection& connection, const ForwardRow& row) {
  // The count comes from the row's key, so it is the number of hops the route had when the row was
  // read.
  if (DecodeRouteKey(row.key).nextHopCount > 1) {
    return RemoveMultipathHop(connection, row);
  }
  std::optional<NetlinkRequest> request;
  if (Error status = BuildDeleteRequest(row, request); status != kOk) {
    return status;
  }
  return connection.Command(*request);
}

}  // namespace korvel::linux_platform
