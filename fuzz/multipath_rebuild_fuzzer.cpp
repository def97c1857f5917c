// The multipath rebuild: every multipath route of one datagram that the parser accepts is
// rebuilt with all its next hops and without each one in turn, and the rebuilt request must read
// back as the same route less exactly that hop (one hop left: as a plain route); otherwise removing
// one next hop would change or delete another route.
#include <linux/rtnetlink.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzDatagram.h"
#include "platform/linux/route/RouteMessage.h"
#include "platform/linux/route/RouteRebuild.h"

using namespace korvel;
using namespace korvel::linux_platform;

namespace {

// Enough to reach first, middle and last hops without making one input cost quadratic time.
constexpr size_t kMostSkippedHops = 8;

// A lone hop left is sent as a plain route, which has no weight.
bool SameHop(const RouteHop& a, const RouteHop& b, bool lone) {
  return a.gateway == b.gateway && a.hasGateway == b.hasGateway && a.ifIndex == b.ifIndex &&
         (lone || a.weight == b.weight);
}

bool SameRoute(const RouteFacts& a, const RouteFacts& b) {
  return a.family == b.family && a.prefixLength == b.prefixLength && a.tos == b.tos &&
         a.protocol == b.protocol && a.scope == b.scope && a.type == b.type && a.table == b.table &&
         a.destination == b.destination && a.priority == b.priority &&
         a.hasPriority == b.hasPriority;
}

void CheckRebuild(const nlmsghdr& route, const RouteFacts& original,
                  std::optional<size_t> skipHop) {
  std::optional<NetlinkRequest> request;
  Error error = RebuildMultipathRoute(route, RTM_NEWROUTE, NLM_F_REQUEST, skipHop, request);
  const size_t kept = original.hops.size() - (skipHop ? 1 : 0);
  if (kept == 0) {
    KORVEL_FUZZ_CHECK(error != kOk);
    return;
  }
  KORVEL_FUZZ_CHECK(error == kOk);
  const nlmsghdr* rebuilt = request->Complete();
  KORVEL_FUZZ_CHECK(rebuilt != nullptr);
  std::vector<RouteHop> hopScratch;
  RouteFacts facts;
  KORVEL_FUZZ_CHECK(ParseRouteMessage(*rebuilt, hopScratch, &facts) == kOk);
  KORVEL_FUZZ_CHECK(SameRoute(facts, original) && facts.hops.size() == kept);
  KORVEL_FUZZ_CHECK(facts.multipath == (kept > 1));
  for (size_t from = 0, to = 0; from < original.hops.size(); ++from) {
    if (from != skipHop) {
      KORVEL_FUZZ_CHECK(SameHop(original.hops[from], facts.hops[to++], kept == 1));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<RouteHop> hopScratch;
  fuzz::WalkDatagram(data, size, [&](const nlmsghdr& message) {
    RouteFacts facts;
    if (message.nlmsg_type != RTM_NEWROUTE ||
        ParseRouteMessage(message, hopScratch, &facts) != kOk || !facts.multipath) {
      return kOk;
    }
    CheckRebuild(message, facts, std::nullopt);
    for (size_t skip = 0; skip < std::min(facts.hops.size(), kMostSkippedHops); ++skip) {
      CheckRebuild(message, facts, skip);
    }
    return kOk;
  });
  return 0;
}
