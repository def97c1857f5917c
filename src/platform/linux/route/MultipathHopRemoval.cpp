#include "platform/linux/route/MultipathHopRemoval.h"

#include <linux/rtnetlink.h>

#include <optional>

#include "platform/linux/route/RouteDeleteMatch.h"
#include "platform/linux/route/RouteRebuild.h"

namespace korvel::linux_platform {

namespace {

constexpr uint16_t kReplaceInPlace = NLM_F_REQUEST | NLM_F_ACK | NLM_F_REPLACE;
constexpr uint16_t kCreateBehind = NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_APPEND;

Error SendReduced(NetlinkConnection& connection, const RouteScan& scan, uint16_t flags) {
  std::optional<NetlinkRequest> request;
  if (Error error =
          RebuildMultipathRoute(scan.Message(), RTM_NEWROUTE, flags, scan.hopIndex, request);
      error != kOk) {
    return error;
  }
  return connection.Command(*request);
}

// The route as it is after the hop has gone, as a delete compares it.
RouteMatch Reduced(const RouteScan& scan) {
  RouteMatch reduced = scan.target;
  reduced.hops.erase(reduced.hops.begin() + static_cast<std::ptrdiff_t>(scan.hopIndex));
  reduced.multipath = reduced.hops.size() > 1;
  return reduced;
}

// Deletes the route just created behind the scanned one, unless its request would hit the
// scanned route or one ahead of it; then both stay, and nothing is lost.
void TakeBackReduced(NetlinkConnection& connection, const RouteScan& scan) {
  const RouteMatch request = NameForDelete(Reduced(scan));
  if (HitsARouteAhead(scan, request) || KernelWouldDelete(request, scan.target)) {
    return;
  }
  std::optional<NetlinkRequest> message;
  if (BuildExactDeleteRequest(scan.facts, request, message) == kOk) {
    (void)connection.Command(*message);
  }
}

}  // namespace

Error RemoveMultipathHop(NetlinkConnection& connection, const RouteScan& scan) {
  if (!scan.equalAhead) {
    return SendReduced(connection, scan, kReplaceInPlace);
  }
  if (scan.equalBehind) {
    return EBUSY;
  }
  if (HitsARouteAhead(scan, NameForDelete(scan.target))) {
    return ENOTUNIQ;
  }
  if (Error created = SendReduced(connection, scan, kCreateBehind); created != kOk) {
    return created;
  }
  Error deleted = DeleteScannedRoute(connection, scan);
  if (deleted != kOk) {
    TakeBackReduced(connection, scan);
  }
  return deleted;
}

}  // namespace korvel::linux_platform
