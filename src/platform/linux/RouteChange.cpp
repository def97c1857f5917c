#include "platform/linux/RouteChange.h"

#include <optional>

#include "platform/linux/MultipathHopRemoval.h"
#include "platform/linux/NetlinkExchange.h"
#include "platform/linux/RouteRequest.h"

namespace korvel {

Status CreateRoute(const ForwardRow& row) {
  std::optional<NetlinkRequest> request;
  if (Status status = BuildCreateRequest(row, request); status != kStatusOk) {
    return status;
  }
  return Command(*request);
}

Status DeleteRoute(const ForwardRow& row) {
  if (row.identity.nextHopCount > 1) {
    return RemoveMultipathHop(row);
  }
  std::optional<NetlinkRequest> request;
  if (Status status = BuildDeleteRequest(row, request); status != kStatusOk) {
    return status;
  }
  return Command(*request);
}

}  // namespace korvel
