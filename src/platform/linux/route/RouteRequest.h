#pragma once

#include <linux/rtnetlink.h>

#include <cstdint>
#include <optional>

#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkRequest.h"

namespace korvel::linux_platform {

// Names the table a route request is about: rtm_table holds only ids below 256, so the header
// carries the id when it fits (else RT_TABLE_UNSPEC) and RTA_TABLE always carries all of it.
void PutTable(NetlinkRequest& request, rtmsg& header, uint32_t table);

// The request that makes a row's route: unicast, main table, protocol static, scope universe,
// priority = Metric1, through the row's gateway on its interface. Created with NLM_F_APPEND
// rather than NLM_F_EXCL: IPv4 then adds a route to a destination that already has one through
// another gateway as a separate route (it does not merge them into a multipath route, as IPv6
// would), while a route identical to an existing one is still refused with EEXIST. A mask with
// holes has no prefix length and is refused here with an invalid-parameter status.
Error BuildCreateRequest(const ForwardRow& row, std::optional<NetlinkRequest>& request);

// The request that deletes exactly the route a row was read from: every field the kernel matches
// on is sent (table, destination and prefix length, tos, priority, type, scope, protocol, and
// interface and gateway, or the nexthop id for a route that uses a nexthop object). A row that was
// not read from the table (no table in its identity) is matched on what it shows: destination,
// mask, gateway, interface and metric.
Error BuildDeleteRequest(const ForwardRow& row, std::optional<NetlinkRequest>& request);

}  // namespace korvel::linux_platform
