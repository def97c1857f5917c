#include "platform/linux/RouteChange.h"

#include <optional>

#include "platform/linux/LinuxRouteKey.h"
#include "platform/linux/MultipathHopRemoval.h"
#include "platform/linux/NetlinkExchange.h"
#include "platform/linux/RouteRequest.h"

namespace korvel::linux_platform {

Error CreateRoute(const ForwardRow& row) {
  std::optional<NetlinkRequest> request;
  if (Error status = BuildCreateRequest(row, request); status != kOk) {
    return status;
  }
  return Command(*request);
}

Error DeleteRoute(const ForwardRow& row) {
  if (DecodeRouteKey(row.key).nextHopCount > 1) {
    return RemoveMultipathHop(row);
  }
  std::optional<NetlinkRequest> request;
  if (Error status = BuildDeleteRequest(row, request); status != kOk) {
    return status;
  }
  return Command(*request);
}

}  // namespace korvel::linux_platform
