#include "platform/linux/route/MultipathHopRemoval.h"

#include <linux/rtnetlink.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/linux/route/LinuxRouteKey.h"
#include "platform/linux/route/RouteDump.h"
#include "platform/linux/route/RouteRebuild.h"

namespace korvel::linux_platform {

namespace {

constexpr uint16_t kCreate = NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_APPEND;
constexpr uint16_t kDelete = NLM_F_REQUEST | NLM_F_ACK;

// The route found again, copied out of the dump's buffer.
struct FoundRoute {
  std::vector<uint32_t> message;
  size_t hopIndex = 0;

  const nlmsghdr& Header() const { return *reinterpret_cast<const nlmsghdr*>(message.data()); }
};

Error FindRoute(NetlinkConnection& connection, const ForwardRow& row,
                std::optional<FoundRoute>& found) {
  auto visit = [&](const RouteFacts& facts, const nlmsghdr& message) {
    if (!found && RouteHoldsRowHop(facts, row)) {
      found.emplace();
      found->message.resize((message.nlmsg_len + sizeof(uint32_t) - 1) / sizeof(uint32_t));
      std::memcpy(found->message.data(), &message, message.nlmsg_len);
      found->hopIndex = *RowHopIndex(facts, row);
    }
    return kOk;
  };
  return VisitIpv4Routes(connection, DecodeRouteKey(row.key).table, visit, [&] { found.reset(); });
}

Error Rebuilt(NetlinkConnection& connection, const FoundRoute& route, uint16_t type, uint16_t flags,
              std::optional<size_t> skipHop) {
  std::optional<NetlinkRequest> request;
  if (Error error = RebuildMultipathRoute(route.Header(), type, flags, skipHop, request);
      error != kOk) {
    return error;
  }
  return connection.Command(*request);
}

}  // namespace

Error RemoveMultipathHop(NetlinkConnection& connection, const ForwardRow& row) {
  std::optional<FoundRoute> found;
  if (Error error = FindRoute(connection, row, found); error != kOk) {
    return error;
  }
  if (!found) {
    return ESRCH;
  }
  if (Error deleted = Rebuilt(connection, *found, RTM_DELROUTE, kDelete, std::nullopt);
      deleted != kOk) {
    return deleted;
  }
  Error created = Rebuilt(connection, *found, RTM_NEWROUTE, kCreate, found->hopIndex);
  if (created != kOk) {
    (void)Rebuilt(connection, *found, RTM_NEWROUTE, kCreate, std::nullopt);
  }
  return created;
}

}  // namespace korvel::linux_platform
