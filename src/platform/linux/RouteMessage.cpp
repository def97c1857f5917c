#include "platform/linux/RouteMessage.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cstring>

#include "platform/linux/NetlinkAttributes.h"
#include "platform/linux/RouteRowMapping.h"

namespace korvel {

namespace {

constexpr uint32_t kUnusedMetric = 0xFFFFFFFF;

// RTA_VIA: a gateway that may be of another family (an IPv4 route through an IPv6 neighbour).
Status ReadVia(const nlattr& attribute, RouteHop& hop) {
  size_t length = mnl_attr_get_payload_len(&attribute);
  if (length < sizeof(rtvia)) {
    return MalformedMessage();
  }
  const auto* via = static_cast<const rtvia*>(mnl_attr_get_payload(&attribute));
  size_t addressLength = length - sizeof(rtvia);
  hop.hasGateway = true;
  if (via->rtvia_family == AF_INET && addressLength == sizeof(uint32_t)) {
    std::memcpy(&hop.gateway, via->rtvia_addr, sizeof(uint32_t));
  }
  return kStatusOk;
}

Status ReadGateway(const nlattr& attribute, RouteHop& hop) {
  if (!ReadIpv4(attribute, &hop.gateway)) {
    return MalformedMessage();
  }
  hop.hasGateway = true;
  return kStatusOk;
}

Status ReadNextHopAttribute(const nlattr& attribute, RouteHop& hop) {
  switch (AttributeType(attribute)) {
    case RTA_GATEWAY:
      return ReadGateway(attribute, hop);
    case RTA_VIA:
      return ReadVia(attribute, hop);
    default:
      return kStatusOk;
  }
}

// RTA_MULTIPATH: a packed run of rtnexthop records, each followed by its own attributes.
Status ReadMultipath(const nlattr& attribute, std::vector<RouteHop>& hops) {
  const auto* at = static_cast<const char*>(mnl_attr_get_payload(&attribute));
  size_t left = mnl_attr_get_payload_len(&attribute);
  while (left > 0) {
    if (left < sizeof(rtnexthop)) {
      return MalformedMessage();
    }
    const auto* record = reinterpret_cast<const rtnexthop*>(at);
    if (record->rtnh_len < sizeof(rtnexthop) || record->rtnh_len > left) {
      return MalformedMessage();
    }
    RouteHop hop;
    hop.ifIndex = static_cast<uint32_t>(record->rtnh_ifindex);
    hop.weight = record->rtnh_hops;
    hop.flags = record->rtnh_flags;
    size_t attributesAt = RTNH_ALIGN(sizeof(rtnexthop));
    if (record->rtnh_len > attributesAt) {
      Status status =
          ForEachAttribute(at + attributesAt, record->rtnh_len - attributesAt,
                           [&](const nlattr& a) { return ReadNextHopAttribute(a, hop); });
      if (status != kStatusOk) {
        return status;
      }
    }
    hops.push_back(hop);
    size_t step = RTNH_ALIGN(record->rtnh_len);
    if (step >= left) {
      break;
    }
    at += step;
    left -= step;
  }
  return hops.empty() ? MalformedMessage() : kStatusOk;
}

Status ReadRouteAttribute(const nlattr& attribute, RouteFacts& facts, RouteHop& single,
                          std::vector<RouteHop>& hops) {
  bool valid = true;
  switch (AttributeType(attribute)) {
    case RTA_TABLE:
      valid = ReadU32(attribute, &facts.table);
      break;
    case RTA_DST:
      valid = ReadIpv4(attribute, &facts.destination);
      break;
    case RTA_PRIORITY:
      valid = ReadU32(attribute, &facts.priority);
      facts.hasPriority = valid;
      break;
    case RTA_OIF:
      valid = ReadU32(attribute, &single.ifIndex);
      break;
    case RTA_GATEWAY:
    case RTA_VIA:
      return ReadNextHopAttribute(attribute, single);
    case RTA_MULTIPATH:
      if (facts.multipath) {
        return MalformedMessage();
      }
      facts.multipath = true;
      return ReadMultipath(attribute, hops);
    default:
      break;
  }
  return valid ? kStatusOk : MalformedMessage();
}

void ReadHeader(const rtmsg& header, RouteFacts& facts) {
  facts.family = header.rtm_family;
  facts.prefixLength = header.rtm_dst_len;
  facts.tos = header.rtm_tos;
  facts.protocol = header.rtm_protocol;
  facts.scope = header.rtm_scope;
  facts.type = header.rtm_type;
  facts.flags = header.rtm_flags;
  facts.table = header.rtm_table;
}

}  // namespace

Status ParseRouteMessage(const nlmsghdr& message, std::vector<RouteHop>& hopScratch,
                         RouteFacts* facts) {
  *facts = RouteFacts{};
  if (mnl_nlmsg_get_payload_len(&message) < sizeof(rtmsg)) {
    return MalformedMessage();
  }
  ReadHeader(*static_cast<const rtmsg*>(mnl_nlmsg_get_payload(&message)), *facts);
  if (facts->family != AF_INET) {
    return kStatusOk;
  }
  if (facts->prefixLength > 32) {
    return MalformedMessage();
  }
  hopScratch.clear();
  RouteHop single;
  single.flags = static_cast<uint8_t>(facts->flags & 0xFF);
  Status status = ForEachMessageAttribute(message, sizeof(rtmsg), [&](const nlattr& attribute) {
    return ReadRouteAttribute(attribute, *facts, single, hopScratch);
  });
  if (status != kStatusOk) {
    return status;
  }
  if (!facts->multipath) {
    hopScratch.push_back(single);
  }
  facts->hops = hopScratch;
  return kStatusOk;
}

bool IsListedIpv4Route(const RouteFacts& facts) {
  return facts.family == AF_INET && (facts.flags & RTM_F_CLONED) == 0;
}

void AppendForwardRows(const RouteFacts& facts, std::vector<ForwardRow>& rows) {
  ForwardRow row;
  row.dwForwardDest = facts.destination;
  row.dwForwardMask = MaskFromPrefixLength(facts.prefixLength);
  row.dwForwardProto = ForwardProtoOf(facts.protocol);
  row.dwForwardMetric1 = facts.priority;
  row.dwForwardMetric2 = row.dwForwardMetric3 = row.dwForwardMetric4 = row.dwForwardMetric5 =
      kUnusedMetric;
  row.identity.table = facts.table;
  row.identity.prefixLength = facts.prefixLength;
  row.identity.tos = facts.tos;
  row.identity.scope = facts.scope;
  row.identity.type = facts.type;
  row.identity.protocol = facts.protocol;
  row.identity.hasPriority = facts.hasPriority;
  row.identity.nextHopCount =
      static_cast<uint8_t>(facts.hops.size() > UINT8_MAX ? UINT8_MAX : facts.hops.size());
  for (const RouteHop& hop : facts.hops) {
    row.dwForwardNextHop = hop.gateway;
    row.dwForwardIfIndex = hop.ifIndex;
    row.dwForwardType = ForwardTypeOf(facts.type, hop.hasGateway);
    row.identity.nextHopWeight = hop.weight;
    row.identity.nextHopFlags = hop.flags;
    rows.push_back(row);
  }
}

}  // namespace korvel
