// The forward-row mapping: each route message of one datagram read as the table dump reads it,
// and its rows held against the route they came from, as deleting one of them relies on.
#include <linux/rtnetlink.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzDatagram.h"
#include "platform/linux/route/LinuxRouteKey.h"
#include "platform/linux/route/RouteMessage.h"
#include "platform/linux/route/RouteRebuild.h"
#include "platform/linux/route/RouteRowMapping.h"

using namespace korvel;
using namespace korvel::linux_platform;

namespace {

void CheckRows(const RouteFacts& facts, const std::vector<ForwardRow>& rows) {
  KORVEL_FUZZ_CHECK(!rows.empty() && rows.size() == facts.hops.size());
  for (const ForwardRow& row : rows) {
    KORVEL_FUZZ_CHECK(PrefixLengthFromMask(row.dwForwardMask) == facts.prefixLength);
    KORVEL_FUZZ_CHECK(row.dwForwardType >= kForwardTypeOther &&
                      row.dwForwardType <= kForwardTypeIndirect);
    // Equal keys must mean equal routes, so a key has one byte form only.
    KORVEL_FUZZ_CHECK(EncodeRouteKey(DecodeRouteKey(row.key)) == row.key);
    // Deleting the row finds its route again by these two.
    KORVEL_FUZZ_CHECK(RowHopIndex(facts, row).has_value());
    KORVEL_FUZZ_CHECK(!facts.multipath || RouteHoldsRowHop(facts, row));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<RouteHop> hopScratch;
  std::vector<ForwardRow> rows;
  fuzz::WalkDatagram(data, size, [&](const nlmsghdr& message) {
    RouteFacts facts;
    if (message.nlmsg_type != RTM_NEWROUTE ||
        ParseRouteMessage(message, hopScratch, &facts) != kOk || !IsListedIpv4Route(facts)) {
      return kOk;
    }
    rows.clear();
    AppendForwardRows(facts, rows);
    CheckRows(facts, rows);
    return kOk;
  });
  return 0;
}
