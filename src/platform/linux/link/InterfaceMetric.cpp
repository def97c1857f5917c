/*
 * Asks the kernel whether an interface index exists and which priority the first default route
 * through it has. Both functions note the answer in a local variable from within the reply
 * callback and judge it only once the exchange has succeeded.
 */
#include "platform/linux/link/InterfaceMetric.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <optional>

#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkConnection.h"
#include "platform/linux/route/RouteDump.h"

namespace korvel::linux_platform {

Error CheckInterfaceIndex(NetlinkConnection& connection, uint32_t index) {
  // ifi_index is signed, so a larger value would turn negative, and 0 names no link.
  if (index == 0 || index > INT32_MAX) {
    return ENODEV;
  }
  NetlinkRequest request(RTM_GETLINK, NLM_F_REQUEST | NLM_F_ACK);
  auto* header = request.PutHeader<ifinfomsg>();
  header->ifi_family = AF_UNSPEC;
  header->ifi_index = static_cast<int>(index);
  bool answered = false;
  Error status = connection.Exchange(request, [&](const nlmsghdr& message) {
    answered = answered || message.nlmsg_type == RTM_NEWLINK;
    return kOk;
  });
  if (status != kOk) {
    return status;
  }
  // A successful exchange that brought no link message still counts as an unknown index.
  return answered ? kOk : ENODEV;
}

Error ReadInterfaceMetric(NetlinkConnection& connection, uint32_t index, uint32_t* metric) {
  if (index == 0) {
    return ENOENT;  // would match routes with no interface at all
  }
  std::optional<uint32_t> found;
  auto visit = [&](const RouteFacts& facts, const nlmsghdr&) {
    // Testing found first keeps a later default route from replacing the priority of the first
    // match.
    if (found || IsPastDefaultRoutes(facts)) {
      return kReplyHasEnough;
    }
    auto throughIndex = [&](const RouteHop& hop) { return hop.ifIndex == index; };
    if (facts.prefixLength == 0 &&
        std::any_of(facts.hops.begin(), facts.hops.end(), throughIndex)) {
      found = facts.priority;
    }
    return kOk;
  };
  Error status = VisitIpv4Routes(connection, RT_TABLE_MAIN, visit, [&] { found.reset(); });
  if (status != kOk) {
    return status;
  }
  if (!found) {
    return ENOENT;
  }
  *metric = *found;
  return kOk;
}

}  // namespace korvel::linux_platform
