/*
 * Turns a route message into RouteFacts, and those facts into forwarding rows. ParseRouteMessage
 * reads the fixed header, then the attributes, then the next hops, which it stores in the caller's
 * scratch vector. The facts only point at that vector, so rows and keys must be made from them
 * before the next message is parsed into it.
 */
#include "platform/linux/route/RouteMessage.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "platform/linux/route/NextHopWalk.h"
#include "platform/linux/route/RouteRowMapping.h"

namespace korvel::linux_platform {

namespace {

// The hop's gateway: RTA_GATEWAY, else RTA_VIA, which may name a gateway of another family (an
// IPv4 route through an IPv6 neighbour); such a hop has a gateway that reads as 0.
void ReadGateway(const RouteAttributes& attributes, RouteHop& hop) {
  if (const nlattr* gateway = attributes[RTA_GATEWAY]) {
    hop.gateway = Ipv4Of(*gateway);
    hop.hasGateway = true;
    return;
  }
  if (const nlattr* via = attributes[RTA_VIA]) {
    hop.hasGateway = true;
    const auto* payload = static_cast<const rtvia*>(mnl_attr_get_payload(via));
    // The address follows the 2-byte family: an IPv4 gateway makes a 6-byte payload, an IPv6 one
    // 18 bytes, which leaves gateway at 0. The subtraction is unsigned and needs a payload of at
    // least sizeof(rtvia).
    size_t addressLength = mnl_attr_get_payload_len(via) - sizeof(rtvia);
    if (payload->rtvia_family == AF_INET && addressLength == sizeof(uint32_t)) {
      std::memcpy(&hop.gateway, payload->rtvia_addr, sizeof(uint32_t));
    }
  }
}

Error ReadNextHops(const nlattr& multipath, std::vector<RouteHop>& hops) {
  RouteAttributes attributes;
  Error error = ForEachNextHop(
      mnl_attr_get_payload(&multipath), mnl_attr_get_payload_len(&multipath),
      [&](const NextHopRecord& record) {
        RouteHop hop;
        hop.ifIndex = static_cast<uint32_t>(record.header->rtnh_ifindex);
        hop.weight = record.header->rtnh_hops;
        hop.flags = record.header->rtnh_flags;
        size_t attributesAt = RTNH_ALIGN(sizeof(rtnexthop));
        // A hop that is only its 8-byte header has no attributes and stays on-link, with gateway 0
        // and hasGateway false.
        if (record.length > attributesAt) {
          Error parsed = ParseAttributes(record.bytes + attributesAt, record.length - attributesAt,
                                         kNextHopPolicies, attributes);
          if (parsed != kOk) {
            return parsed;
          }
          ReadGateway(attributes, hop);
        }
        hops.push_back(hop);
        return kOk;
      });
  if (error != kOk) {
    return error;
  }
  // An RTA_MULTIPATH without a single hop is rejected, so an accepted multipath route yields at
  // least one row.
  return hops.empty() ? MalformedMessage() : kOk;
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

void ReadRouteAttributes(const RouteAttributes& attributes, RouteFacts& facts) {
  // Must run after ReadHeader: rtm_table has only 8 bits, so a table such as 1000 can be named
  // only here, and this value has to win.
  if (const nlattr* table = attributes[RTA_TABLE]) {
    facts.table = U32Of(*table);
  }
  if (const nlattr* destination = attributes[RTA_DST]) {
    facts.destination = Ipv4Of(*destination);
  }
  if (const nlattr* priority = attributes[RTA_PRIORITY]) {
    facts.priority = U32Of(*priority);
    // Tells an explicit priority of 0 from an absent one, as both leave priority at 0.
    facts.hasPriority = true;
  }
  if (const nlattr* nexthopId = attributes[RTA_NH_ID]) {
    facts.nexthopId = U32Of(*nexthopId);
  }
}

}  // namespace

Error ParseRouteAttributes(const nlmsghdr& message, RouteAttributes& attributes) {
  return ParseMessageAttributes(message, sizeof(rtmsg), kRoutePolicies, attributes);
}

Error ParseRouteMessage(const nlmsghdr& message, std::vector<RouteHop>& hopScratch,
                        RouteFacts* facts) {
  *facts = RouteFacts{};
  if (mnl_nlmsg_get_payload_len(&message) < sizeof(rtmsg)) {
    return MalformedMessage();
  }
  ReadHeader(*static_cast<const rtmsg*>(mnl_nlmsg_get_payload(&message)), *facts);
  // Other families succeed with just their header fields and no hops. This has to precede the
  // prefix check, since an IPv6 prefix may rightly exceed 32.
  if (facts->family != AF_INET) {
    return kOk;
  }
  if (facts->prefixLength > 32) {
    return MalformedMessage();
  }
  hopScratch.clear();
  RouteAttributes attributes;
  if (Error error = ParseRouteAttributes(message, attributes); error != kOk) {
    return error;
  }
  ReadRouteAttributes(attributes, *facts);
  if (const nlattr* multipath = attributes[RTA_MULTIPATH]) {
    facts->multipath = true;
    if (Error error = ReadNextHops(*multipath, hopScratch); error != kOk) {
      return error;
    }
  } else {
    RouteHop single;
    // The low byte of rtm_flags holds the RTNH_F_* bits of a single-hop route, while the RTM_F_*
    // bits start at 0x100: 0x204 (cloned, on-link) becomes 0x04.
    single.flags = static_cast<uint8_t>(facts->flags & 0xFF);
    if (const nlattr* interface = attributes[RTA_OIF]) {
      single.ifIndex = U32Of(*interface);
    }
    ReadGateway(attributes, single);
    // Added even when neither interface nor gateway was given, so a blackhole route still gets its
    // one row.
    hopScratch.push_back(single);
  }
  // Set last because push_back may move the vector's storage, which would leave an earlier span
  // dangling.
  facts->hops = hopScratch;
  return kOk;
}

bool IsListedIpv4Route(const RouteFacts& facts) {
  return facts.family == AF_INET && (facts.flags & RTM_F_CLONED) == 0;
}

LinuxRouteKey RouteKeyOf(const RouteFacts& facts, const RouteHop& hop) {
  LinuxRouteKey key;
  key.table = facts.table;
  key.nexthopId = facts.nexthopId;
  key.prefixLength = facts.prefixLength;
  key.tos = facts.tos;
  key.scope = facts.scope;
  key.type = facts.type;
  key.protocol = facts.protocol;
  key.hasPriority = facts.hasPriority;
  // Capped rather than cut to 16 bits: 70000 hops count as 65535, where a plain cast would give
  // 4464.
  key.nextHopCount = static_cast<uint16_t>(std::min<size_t>(facts.hops.size(), UINT16_MAX));
  key.nextHopWeight = hop.weight;
  key.nextHopFlags = static_cast<uint8_t>(hop.flags & kConfiguredHopFlags);
  return key;
}

namespace {

template <class Take>
void ForEachForwardRow(const RouteFacts& facts, Take take) {
  // One row serves all hops: the route's columns are filled once and the loop overwrites those of
  // the hop, so take must copy the row it is given.
  ForwardRow row;
  row.dwForwardDest = facts.destination;
  row.dwForwardMask = MaskFromPrefixLength(facts.prefixLength);
  row.dwForwardProto = ForwardProtoOf(facts.protocol);
  row.dwForwardMetric1 = facts.priority;
  row.dwForwardMetric2 = row.dwForwardMetric3 = row.dwForwardMetric4 = row.dwForwardMetric5 =
      kUnusedMetric;
  for (const RouteHop& hop : facts.hops) {
    row.dwForwardNextHop = hop.gateway;
    row.dwForwardIfIndex = hop.ifIndex;
    row.dwForwardType = ForwardTypeOf(facts.type, hop.hasGateway);
    row.key = EncodeRouteKey(RouteKeyOf(facts, hop));
    take(row);
  }
}

}  // namespace

void AppendForwardRows(const RouteFacts& facts, std::vector<ForwardRow>& rows) {
  ForEachForwardRow(facts, [&](const ForwardRow& row) { rows.push_back(row); });
}

void AppendForwardRows(const RouteFacts& facts, ForwardTableBlock& rows) {
  ForEachForwardRow(facts, [&](const ForwardRow& row) { rows.Append(row); });
}

}  // namespace korvel::linux_platform
