#include "platform/linux/route/MultipathHopRemoval.h"

#include <linux/rtnetlink.h>

#include <cstring>
#include <optional>

#include "platform/linux/route/RouteDeleteMatch.h"
#include "platform/linux/route/RouteDump.h"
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

// Reads the table again: is the scanned route, byte for byte as it was dumped, still the first of
// its equals, and the only route of the group that looks like it? A replace overwrites whatever
// route is first at that moment; this narrows the time in which that can be another's route to
// the two requests that follow.
Error StillFirstOfItsEquals(NetlinkConnection& connection, const RouteScan& scan) {
  const nlmsghdr& scanned = scan.Message();
  size_t seen = 0;
  size_t alike = 0;
  bool firstIsOurs = false;
  Error error = VisitIpv4Routes(
      connection, scan.facts.table,
      [&](const RouteFacts& facts, const nlmsghdr& message) {
        if (facts.destination != scan.facts.destination ||
            facts.prefixLength != scan.facts.prefixLength || facts.tos != scan.facts.tos ||
            facts.priority != scan.facts.priority) {
          return kOk;
        }
        // The netlink header differs from dump to dump (sequence number, port): the route is
        // what follows it.
        const bool same =
            message.nlmsg_len == scanned.nlmsg_len &&
            std::memcmp(mnl_nlmsg_get_payload(&message), mnl_nlmsg_get_payload(&scanned),
                        mnl_nlmsg_get_payload_len(&message)) == 0;
        firstIsOurs = seen++ == 0 ? same : firstIsOurs;
        alike += same ? 1 : 0;
        return kOk;
      },
      [&] { seen = alike = 0; });
  if (error != kOk) {
    return error;
  }
  return firstIsOurs && alike == 1 ? kOk : EAGAIN;
}

// The route is first of its equals, with equals behind: only a replace keeps its place.
Error ReplaceInPlace(NetlinkConnection& connection, const RouteScan& scan) {
  if (Error changed = StillFirstOfItsEquals(connection, scan); changed != kOk) {
    return changed;
  }
  if (Error hidden = ConfirmScannedRoute(connection, scan); hidden != kOk) {
    return hidden;
  }
  return SendReduced(connection, scan, kReplaceInPlace);
}

}  // namespace

Error RemoveMultipathHop(NetlinkConnection& connection, const RouteScan& scan) {
  if (scan.twin) {
    return ENOTUNIQ;
  }
  if (scan.equalBehind) {
    return scan.equalAhead ? EBUSY : ReplaceInPlace(connection, scan);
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
