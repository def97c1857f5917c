#include "platform/linux/MultipathHopRemoval.h"

#include <linux/rtnetlink.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/linux/LinuxStatus.h"
#include "platform/linux/NetlinkExchange.h"
#include "platform/linux/RouteDump.h"
#include "platform/linux/RouteRebuild.h"

namespace korvel {

namespace {

// The route found again, copied out of the dump's buffer.
struct FoundRoute {
  std::vector<uint32_t> message;
  size_t hopIndex = 0;
  bool firstOfItsGroup = false;

  const nlmsghdr& Header() const { return *reinterpret_cast<const nlmsghdr*>(message.data()); }
};

bool SameGroup(const RouteFacts& facts, const ForwardRow& row) {
  return facts.destination == row.dwForwardDest &&
         facts.prefixLength == row.identity.prefixLength && facts.tos == row.identity.tos &&
         facts.priority == row.dwForwardMetric1;
}

Status FindRoute(const ForwardRow& row, std::optional<FoundRoute>& found) {
  bool groupSeen = false;
  auto visit = [&](const RouteFacts& facts, const nlmsghdr& message) {
    if (found) {
      return kStatusOk;
    }
    if (RouteHoldsRowHop(facts, row)) {
      found.emplace();
      found->message.resize((message.nlmsg_len + sizeof(uint32_t) - 1) / sizeof(uint32_t));
      std::memcpy(found->message.data(), &message, message.nlmsg_len);
      found->hopIndex = *RowHopIndex(facts, row);
      found->firstOfItsGroup = !groupSeen;
    }
    groupSeen = groupSeen || SameGroup(facts, row);
    return kStatusOk;
  };
  auto restart = [&] {
    found.reset();
    groupSeen = false;
  };
  return VisitIpv4Routes(row.identity.table, visit, restart);
}

Status Rebuilt(const FoundRoute& route, uint16_t type, uint16_t flags,
               std::optional<size_t> skipHop) {
  std::optional<NetlinkRequest> request;
  if (Status status = RebuildMultipathRoute(route.Header(), type, flags, skipHop, request);
      status != kStatusOk) {
    return status;
  }
  return Command(*request);
}

Status AddBehindThenDelete(const FoundRoute& route) {
  constexpr uint16_t kAppend = NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_APPEND;
  constexpr uint16_t kDelete = NLM_F_REQUEST | NLM_F_ACK;
  if (Status status = Rebuilt(route, RTM_NEWROUTE, kAppend, route.hopIndex); status != kStatusOk) {
    return status;
  }
  Status deleted = Rebuilt(route, RTM_DELROUTE, kDelete, std::nullopt);
  if (deleted != kStatusOk) {
    // Leave the table as it was: take the added route away again.
    (void)Rebuilt(route, RTM_DELROUTE, kDelete, route.hopIndex);
  }
  return deleted;
}

}  // namespace

Status RemoveMultipathHop(const ForwardRow& row) {
  std::optional<FoundRoute> found;
  if (Status status = FindRoute(row, found); status != kStatusOk) {
    return status;
  }
  if (!found) {
    return ErrnoStatus(ESRCH);
  }
  if (found->firstOfItsGroup) {
    return Rebuilt(*found, RTM_NEWROUTE, NLM_F_REQUEST | NLM_F_ACK | NLM_F_REPLACE,
                   found->hopIndex);
  }
  return AddBehindThenDelete(*found);
}

}  // namespace korvel
