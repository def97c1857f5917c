#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/ForwardRow.h"
#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkConnection.h"
#include "platform/linux/route/RouteDeleteMatch.h"
#include "platform/linux/route/RouteMessage.h"

namespace korvel::linux_platform {

// What one dump of a row's table says about deleting the route the row was read from.
struct RouteScan {
  RouteFacts facts;               // the route's header facts (hops left empty)
  std::vector<uint32_t> message;  // the route as the kernel dumped it
  RouteMatch target;              // the route as a delete compares it
  std::vector<RouteMatch> ahead;  // routes a delete tries first: same table, destination,
                                  // prefix length and tos, ahead of it in the kernel's order
  size_t hopIndex = 0;            // the row's next hop among the route's
  bool equalAhead = false;        // a route of the same priority is ahead of it
  bool equalBehind = false;       // ... or behind it
  bool twin = false;  // another route of the table carries the row's whole identity too: the
                      // two differ at most in what the kernel keeps but never dumps, so which
                      // one the row was read from cannot be known

  const nlmsghdr& Message() const { return *reinterpret_cast<const nlmsghdr*>(message.data()); }
};

// Dumps the row's table and finds the route the row was read from: the first route with the
// row's identity (key, destination, gateway, interface, metric), noting a second one (twin). A row
// that was not read from the table (no table in its key) stands for the first single-hop route of
// the main table that shows what it shows. Nothing found leaves scan empty.
Error ScanForRow(NetlinkConnection& connection, const ForwardRow& row,
                 std::optional<RouteScan>& scan);

// ScanForRow for several rows of one table in one dump of it: scans[i] is rows[i]'s scan, or
// empty. EINVAL when a row cannot be scanned for or belongs to another table.
Error ScanForRows(NetlinkConnection& connection, uint32_t table, std::span<const ForwardRow> rows,
                  std::vector<std::optional<RouteScan>>& scans);

// Asks the kernel whether the scanned route, exactly as dumped and with none of the flags a dump
// never shows, is still in its table: an RTM_NEWROUTE without NLM_F_CREATE, NLM_F_EXCL or
// NLM_F_REPLACE is answered EEXIST when a route of exactly that make is there and ENOENT when
// not, and creates nothing. kOk when it is there; ENOTUNIQ when only a route that differs in what
// a dump hides is (an administrator's copy that replaced Korvel's, say). Where the kernel cannot
// build the route to compare (a hop on a link that is down), the dump's identity is all there is
// and the answer is kOk.
Error ConfirmScannedRoute(NetlinkConnection& connection, const RouteScan& scan);

// Would the exact delete of request hit a route ahead of the scanned one?
bool HitsARouteAhead(const RouteScan& scan, const RouteMatch& request);

// Deletes the scanned route by all the kernel lets a delete name, unless a route ahead of it
// would also match that request (ENOTUNIQ, nothing touched).
Error DeleteScannedRoute(NetlinkConnection& connection, const RouteScan& scan);

}  // namespace korvel::linux_platform
