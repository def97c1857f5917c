/*
 * Answers two questions about an interface by asking the kernel over netlink: whether its index
 * exists, and which metric it has. The metric is not a property of the link here but the priority
 * of a default route in the main table that leaves through it.
 */
#include "platform/linux/InterfaceMetric.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <optional>

#include "platform/linux/LinuxStatus.h"
#include "platform/linux/NetlinkExchange.h"
#include "platform/linux/RouteDump.h"

namespace korvel {

Status CheckInterfaceIndex(uint32_t index) {
  // The kernel's index field is a signed int, so a larger value would turn negative in the cast
  // below.
  if (index == 0 || index > INT32_MAX) {
    return ErrnoStatus(ENODEV);
  }
  NetlinkRequest request(RTM_GETLINK, NLM_F_REQUEST | NLM_F_ACK);
  auto* header = request.PutHeader<ifinfomsg>();
  header->ifi_family = AF_UNSPEC;
  header->ifi_index = static_cast<int>(index);
  bool answered = false;
  Status status = Exchange(request, [&](const nlmsghdr& message) {
    answered = answered || message.nlmsg_type == RTM_NEWLINK;
    return kStatusOk;
  });
  if (status != kStatusOk) {
    return status;
  }
  return answered ? kStatusOk : ErrnoStatus(ENODEV);
}

Status ReadInterfaceMetric(uint32_t index, uint32_t* metric) {
  if (index == 0) {
    return kErrorNotFound;  // would match routes with no interface at all
  }
  std::optional<uint32_t> found;
  auto visit = [&](const RouteFacts& facts, const nlmsghdr&) {
    auto throughIndex = [&](const RouteHop& hop) { return hop.ifIndex == index; };
    // The first match wins: with default routes of priority 600 and then 100 through this
    // interface, the answer is 600.
    if (!found && facts.prefixLength == 0 &&
        std::any_of(facts.hops.begin(), facts.hops.end(), throughIndex)) {
      found = facts.priority;
    }
    return kStatusOk;
  };
  Status status = VisitIpv4Routes(RT_TABLE_MAIN, visit, [&] { found.reset(); });
  if (status != kStatusOk) {
    return status;
  }
  if (!found) {
    return kErrorNotFound;
  }
  *metric = *found;
  return kStatusOk;
}

}  // namespace korvel
