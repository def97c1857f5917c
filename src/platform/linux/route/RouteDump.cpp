/*
 * Dumps IPv4 routes over netlink and hands each listed one to a visitor. VisitIpv4Routes builds
 * the request and parses replies into one RouteFacts that it reuses; DumpForwardRows is the
 * visitor that turns those facts into rows.
 */
#include "platform/linux/route/RouteDump.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include "platform/linux/netlink/NetlinkConnection.h"
#include "platform/linux/route/RouteRequest.h"

namespace korvel::linux_platform {

namespace {

// With strict checking the kernel filters by table itself; without it, it ignores the filter and
// the visit below still picks the table.
NetlinkRequest RouteDumpRequest(uint32_t table) {
  NetlinkRequest request(RTM_GETROUTE, NLM_F_REQUEST | NLM_F_DUMP);
  auto* header = request.PutHeader<rtmsg>();
  header->rtm_family = AF_INET;
  if (table != 0) {
    PutTable(request, *header, table);
  }
  return request;
}

}  // namespace

Error VisitIpv4Routes(NetlinkConnection& connection, uint32_t table, const RouteVisitor& visit,
                      const std::function<void()>& restart) {
  NetlinkRequest request = RouteDumpRequest(table);
  std::vector<RouteHop> hops;
  // Shared by all messages of the dump: facts.hops points into hops, so a visitor must copy what
  // it wants to keep before it returns.
  RouteFacts facts;
  auto onMessage = [&](const nlmsghdr& message) -> Error {
    if (message.nlmsg_type != RTM_NEWROUTE) {
      return kOk;
    }
    if (Error status = ParseRouteMessage(message, hops, &facts); status != kOk) {
      return status;
    }
    if (!IsListedIpv4Route(facts) || (table != 0 && facts.table != table)) {
      return kOk;
    }
    return visit(facts, message);
  };
  return connection.Dump(request, onMessage, restart);
}

Error DumpForwardRows(NetlinkConnection& connection, ForwardTableBlock& rows) {
  // Rows are appended as messages arrive, so the block must start empty here and again on restart,
  // or routes read before an interruption would appear twice.
  rows.Clear();
  return VisitIpv4Routes(
      connection, 0,
      [&](const RouteFacts& facts, const nlmsghdr&) {
        AppendForwardRows(facts, rows);
        return kOk;
      },
      [&] { rows.Clear(); });
}

}  // namespace korvel::linux_platform
