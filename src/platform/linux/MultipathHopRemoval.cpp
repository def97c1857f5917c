/*
 * Takes a single next hop out of a multipath route by dumping the route's table, keeping a copy of
 * the matching message and sending it back rebuilt without that hop. FindRoute also notes whether
 * an equal route was listed earlier, and RemoveMultipathHop chooses from that between one replace
 * and an append followed by a delete. The dump has to finish before the first change is sent,
 * since all requests share the caller's connection.
 */
#include "platform/linux/MultipathHopRemoval.h"

#include <linux/rtnetlink.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/linux/LinuxError.h"
#include "platform/linux/LinuxRouteKey.h"
#include "platform/linux/NetlinkConnection.h"
#include "platform/linux/RouteDump.h"
#include "platform/linux/RouteRebuild.h"

namespace korvel::linux_platform {

namespace {

// The route found again, copied out of the dump's buffer.
struct FoundRoute {
  // Held as 32-bit words so that the header read through Header() is aligned.
  std::vector<uint32_t> message;
  size_t hopIndex = 0;
  bool firstOfItsGroup = false;

  const nlmsghdr& Header() const { return *reinterpret_cast<const nlmsghdr*>(message.data()); }
};

// The table is not compared here because FindRoute already limits its dump to key.table.
bool SameGroup(const RouteFacts& facts, const ForwardRow& row, const LinuxRouteKey& key) {
  return facts.destination == row.dwForwardDest && facts.prefixLength == key.prefixLength &&
         facts.tos == key.tos && facts.priority == row.dwForwardMetric1;
}

Error FindRoute(NetlinkConnection& connection, const ForwardRow& row,
                std::optional<FoundRoute>& found) {
  const LinuxRouteKey key = DecodeRouteKey(row.key);
  bool groupSeen = false;
  auto visit = [&](const RouteFacts& facts, const nlmsghdr& message) {
    // The first match wins. Later routes are passed over with kOk instead of an error, so the dump
    // still ends as a success.
    if (found) {
      return kOk;
    }
    if (RouteHoldsRowHop(facts, row)) {
      found.emplace();
      // Rounded up to whole words: a 61-byte message takes (61 + 3) / 4 = 16 words.
      found->message.resize((message.nlmsg_len + sizeof(uint32_t) - 1) / sizeof(uint32_t));
      std::memcpy(found->message.data(), &message, message.nlmsg_len);
      found->hopIndex = *RowHopIndex(facts, row);
      // Read before groupSeen is updated below, otherwise the route would count as its own
      // predecessor and never be first.
      found->firstOfItsGroup = !groupSeen;
    }
    groupSeen = groupSeen || SameGroup(facts, row, key);
    return kOk;
  };
  auto restart = [&] {
    found.reset();
    groupSeen = false;
  };
  return VisitIpv4Routes(connection, key.table, visit, restart);
}

Error Rebuilt(NetlinkConnection& connection, const FoundRoute& route, uint16_t type, uint16_t flags,
              std::optional<size_t> skipHop) {
  std::optional<NetlinkRequest> request;
  if (Error status = RebuildMultipathRoute(route.Header(), type, flags, skipHop, request);
      status != kOk) {
    return status;
  }
  return connection.Command(*request);
}

Error AddBehindThenDelete(NetlinkConnection& connection, const FoundRoute& route) {
  constexpr uint16_t kAppend = NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_APPEND;
  constexpr uint16_t kDelete = NLM_F_REQUEST | NLM_F_ACK;
  if (Error status = Rebuilt(connection, route, RTM_NEWROUTE, kAppend, route.hopIndex);
      status != kOk) {
    return status;
  }
  Error deleted = Rebuilt(connection, route, RTM_DELROUTE, kDelete, std::nullopt);
  if (deleted != kOk) {
    // Leave the table as it was: take the added route away again.
    (void)Rebuilt(connection, route, RTM_DELROUTE, kDelete, route.hopIndex);
  }
  return deleted;
}

}  // namespace

Error RemoveMultipathHop(NetlinkConnection& connection, const ForwardRow& row) {
  std::optional<FoundRoute> found;
  if (Error status = FindRoute(connection, row, found); status != kOk) {
    return status;
  }
  // The route or its hop has gone since the row was read.
  if (!found) {
    return ESRCH;
  }
  if (found->firstOfItsGroup) {
    return Rebuilt(connection, *found, RTM_NEWROUTE, NLM_F_REQUEST | NLM_F_ACK | NLM_F_REPLACE,
                   found->hopIndex);
  }
  return AddBehindThenDelete(connection, *found);
}

}  // namespace korvel::linux_platform
