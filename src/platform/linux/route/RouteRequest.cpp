/*
 * Turns a forwarding row into the netlink message that adds or deletes its IPv4 route. The
 * builders settle the prefix length first, so an EINVAL leaves the caller's optional untouched.
 * They then fill the rtmsg header and append the attributes. PutTable comes after the other header
 * fields because it also appends the first attribute, so the header is complete before the message
 * grows.
 */
#include "platform/linux/route/RouteRequest.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include "platform/linux/route/LinuxRouteKey.h"
#include "platform/linux/route/RouteRowMapping.h"

namespace korvel::linux_platform {

void PutTable(NetlinkRequest& request, rtmsg& header, uint32_t table) {
  // Table 254 goes into both places. Table 1000 leaves RT_TABLE_UNSPEC in the header, since a bare
  // cast would name table 232 instead.
  header.rtm_table = table < 256 ? static_cast<uint8_t>(table) : uint8_t{RT_TABLE_UNSPEC};
  request.PutU32(RTA_TABLE, table);
}

namespace {

void PutNextHop(NetlinkRequest& request, const ForwardRow& row) {
  // Zero means no gateway or no interface, and the attribute is then left out rather than sent as
  // 0.
  if (row.dwForwardNextHop != 0) {
    request.PutBytes(RTA_GATEWAY, &row.dwForwardNextHop, sizeof row.dwForwardNextHop);
  }
  if (row.dwForwardIfIndex != 0) {
    request.PutU32(RTA_OIF, row.dwForwardIfIndex);
  }
}

// A row the domain built itself: match what it shows and leave the rest to the kernel.
Error BuildDeleteByShownFields(const ForwardRow& row, std::optional<NetlinkRequest>& request) {
  std::optional<uint8_t> prefixLength = PrefixLengthFromMask(row.dwForwardMask);
  if (!prefixLength) {
    return EINVAL;
  }
  request.emplace(RTM_DELROUTE, NLM_F_REQUEST | NLM_F_ACK);
  auto* header = request->PutHeader<rtmsg>();
  header->rtm_family = AF_INET;
  header->rtm_dst_len = *prefixLength;
  // Type and protocol need no such wildcard: the kernel takes 0 there as any, while scope 0 is
  // RT_SCOPE_UNIVERSE, a real scope.
  header->rtm_scope = RT_SCOPE_NOWHERE;  // any scope
  PutTable(*request, *header, RT_TABLE_MAIN);
  request->PutBytes(RTA_DST, &row.dwForwardDest, sizeof row.dwForwardDest);
  request->PutU32(RTA_PRIORITY, row.dwForwardMetric1);
  PutNextHop(*request, row);
  return kOk;
}

}  // namespace

Error BuildCreateRequest(const ForwardRow& row, std::optional<NetlinkRequest>& request) {
  std::optional<uint8_t> prefixLength = PrefixLengthFromMask(row.dwForwardMask);
  if (!prefixLength) {
    return EINVAL;
  }
  request.emplace(RTM_NEWROUTE, NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_APPEND);
  auto* header = request->PutHeader<rtmsg>();
  header->rtm_family = AF_INET;
  header->rtm_dst_len = *prefixLength;
  header->rtm_protocol = RTPROT_STATIC;
  header->rtm_scope = RT_SCOPE_UNIVERSE;
  header->rtm_type = RTN_UNICAST;
  PutTable(*request, *header, RT_TABLE_MAIN);
  request->PutBytes(RTA_DST, &row.dwForwardDest, sizeof row.dwForwardDest);
  request->PutU32(RTA_PRIORITY, row.dwForwardMetric1);
  PutNextHop(*request, row);
  return kOk;
}

Error BuildDeleteRequest(const ForwardRow& row, std::optional<NetlinkRequest>& request) {
  const LinuxRouteKey identity = DecodeRouteKey(row.key);
  // Table 0 in the key marks a row that was not read from a dump, so the rest of the key says
  // nothing about a route.
  if (identity.table == RT_TABLE_UNSPEC) {
    return BuildDeleteByShownFields(row, request);
  }
  // The length comes from the key, not from a mask, so nothing before this has bounded it to the
  // 32 bits of an IPv4 address.
  if (identity.prefixLength > 32) {
    return EINVAL;
  }
  request.emplace(RTM_DELROUTE, NLM_F_REQUEST | NLM_F_ACK);
  auto* header = request->PutHeader<rtmsg>();
  header->rtm_family = AF_INET;
  header->rtm_dst_len = identity.prefixLength;
  header->rtm_tos = identity.tos;
  header->rtm_protocol = identity.protocol;
  header->rtm_scope = identity.scope;
  header->rtm_type = identity.type;
  PutTable(*request, *header, identity.table);
  request->PutBytes(RTA_DST, &row.dwForwardDest, sizeof row.dwForwardDest);
  // The key's flag decides, not the value of Metric1, so a metric of 0 is still sent when the key
  // has a priority.
  if (identity.hasPriority) {
    request->PutU32(RTA_PRIORITY, row.dwForwardMetric1);
  }
  // A route that uses a nexthop object matches only by its id: the kernel refuses a gateway or
  // interface beside it, and a delete naming them finds no such route.
  if (identity.nexthopId != 0) {
    request->PutU32(RTA_NH_ID, identity.nexthopId);
  } else {
    PutNextHop(*request, row);
  }
  return kOk;
}

}  // namespace korvel::linux_platform
