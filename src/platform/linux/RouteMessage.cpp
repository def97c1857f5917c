/*
 * Decodes the kernel's IPv4 route messages and turns them into forwarding rows. ParseRouteMessage
 * reads the fixed header first and then the attributes, which refine or override it, and gathers
 * next hops in the caller's scratch vector. AppendForwardRows then writes one row per hop, with a
 * key from RouteKeyOf that holds what the row's own fields cannot. Parsing succeeds for other
 * address families too, so callers filter with IsListedIpv4Route before using the result.
 */
#include "platform/linux/RouteMessage.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "platform/linux/NetlinkAttributes.h"
#include "platform/linux/RouteRowMapping.h"

namespace korvel::linux_platform {

namespace {

// RTA_VIA: a gateway that may be of another family (an IPv4 route through an IPv6 neighbour).
Error ReadVia(const nlattr& attribute, RouteHop& hop) {
  size_t length = mnl_attr_get_payload_len(&attribute);
  if (length < sizeof(rtvia)) {
    return MalformedMessage();
  }
  const auto* via = static_cast<const rtvia*>(mnl_attr_get_payload(&attribute));
  // The family field takes 2 bytes, so an IPv4 gateway makes a payload of 6 bytes and an IPv6 one
  // 18.
  size_t addressLength = length - sizeof(rtvia);
  hop.hasGateway = true;
  // A gateway of another family leaves hop.gateway at its default, but hasGateway is set all the
  // same, so the hop is not mistaken for a directly connected one.
  if (via->rtvia_family == AF_INET && addressLength == sizeof(uint32_t)) {
    std::memcpy(&hop.gateway, via->rtvia_addr, sizeof(uint32_t));
  }
  return kOk;
}

Error ReadGateway(const nlattr& attribute, RouteHop& hop) {
  if (!ReadIpv4(attribute, &hop.gateway)) {
    return MalformedMessage();
  }
  hop.hasGateway = true;
  return kOk;
}

Error ReadNextHopAttribute(const nlattr& attribute, RouteHop& hop) {
  switch (AttributeType(attribute)) {
    case RTA_GATEWAY:
      return ReadGateway(attribute, hop);
    case RTA_VIA:
      return ReadVia(attribute, hop);
    default:
      return kOk;
  }
}

// RTA_MULTIPATH: a packed run of rtnexthop records, each followed by its own attributes.
Error ReadMultipath(const nlattr& attribute, std::vector<RouteHop>& hops) {
  const auto* at = static_cast<const char*>(mnl_attr_get_payload(&attribute));
  size_t left = mnl_attr_get_payload_len(&attribute);
  while (left > 0) {
    if (left < sizeof(rtnexthop)) {
      return MalformedMessage();
    }
    const auto* record = reinterpret_cast<const rtnexthop*>(at);
    // A length below the record header could be 0, which would keep the walk on the same record
    // forever; one above left would read past the attribute.
    if (record->rtnh_len < sizeof(rtnexthop) || record->rtnh_len > left) {
      return MalformedMessage();
    }
    RouteHop hop;
    hop.ifIndex = static_cast<uint32_t>(record->rtnh_ifindex);
    hop.weight = record->rtnh_hops;
    hop.flags = record->rtnh_flags;
    size_t attributesAt = RTNH_ALIGN(sizeof(rtnexthop));
    if (record->rtnh_len > attributesAt) {
      Error status =
          ForEachAttribute(at + attributesAt, record->rtnh_len - attributesAt,
                           [&](const nlattr& a) { return ReadNextHopAttribute(a, hop); });
      if (status != kOk) {
        return status;
      }
    }
    hops.push_back(hop);
    // Records start on 4-byte boundaries, but the last may lack its padding. With 30 bytes left
    // and a record of 30, the step is 32, so the walk ends here instead of letting the unsigned
    // left wrap around.
    size_t step = RTNH_ALIGN(record->rtnh_len);
    if (step >= left) {
      break;
    }
    at += step;
    left -= step;
  }
  // A multipath attribute without a single record is refused, so a parsed multipath route has at
  // least one hop.
  return hops.empty() ? MalformedMessage() : kOk;
}

// Attributes that describe the route go to facts, those of a plain route's only hop to single, and
// multipath records to hops. Unknown types are skipped, so attributes added by newer kernels do no
// harm.
Error ReadRouteAttribute(const nlattr& attribute, RouteFacts& facts, RouteHop& single,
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
    case RTA_NH_ID:
      valid = ReadU32(attribute, &facts.nexthopId);
      break;
    case RTA_GATEWAY:
    case RTA_VIA:
      return ReadNextHopAttribute(attribute, single);
    case RTA_MULTIPATH:
      // A second RTA_MULTIPATH would add its hops to those of the first.
      if (facts.multipath) {
        return MalformedMessage();
      }
      facts.multipath = true;
      return ReadMultipath(attribute, hops);
    default:
      break;
  }
  return valid ? kOk : MalformedMessage();
}

void ReadHeader(const rtmsg& header, RouteFacts& facts) {
  facts.family = header.rtm_family;
  facts.prefixLength = header.rtm_dst_len;
  facts.tos = header.rtm_tos;
  facts.protocol = header.rtm_protocol;
  facts.scope = header.rtm_scope;
  facts.type = header.rtm_type;
  facts.flags = header.rtm_flags;
  // The header has only 8 bits for the table. RTA_TABLE is read later and overrides this, which is
  // how a table such as 1000 comes through whole.
  facts.table = header.rtm_table;
}

}  // namespace

Error ParseRouteMessage(const nlmsghdr& message, std::vector<RouteHop>& hopScratch,
                        RouteFacts* facts) {
  *facts = RouteFacts{};
  if (mnl_nlmsg_get_payload_len(&message) < sizeof(rtmsg)) {
    return MalformedMessage();
  }
  ReadHeader(*static_cast<const rtmsg*>(mnl_nlmsg_get_payload(&message)), *facts);
  // Only the header fields are filled in for another family; its addresses would not fit the IPv4
  // readers.
  if (facts->family != AF_INET) {
    return kOk;
  }
  if (facts->prefixLength > 32) {
    return MalformedMessage();
  }
  // The vector is emptied for each IPv4 message but keeps its capacity, so parsing a long dump
  // rarely allocates.
  hopScratch.clear();
  RouteHop single;
  // For a route with one next hop, the kernel puts that hop's flags in the low byte of the route's
  // flags.
  single.flags = static_cast<uint8_t>(facts->flags & 0xFF);
  Error status = ForEachMessageAttribute(message, sizeof(rtmsg), [&](const nlattr& attribute) {
    return ReadRouteAttribute(attribute, *facts, single, hopScratch);
  });
  if (status != kOk) {
    return status;
  }
  // A route with neither gateway nor interface, such as a blackhole, still gets this one hop and
  // therefore one row.
  if (!facts->multipath) {
    hopScratch.push_back(single);
  }
  facts->hops = hopScratch;
  return kOk;
}

// Cloned entries are cached copies of other routes, not entries of the table.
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
  // Capped instead of cut off: 65537 hops would otherwise wrap to 1, and DeleteRoute would treat
  // the route as having a single next hop.
  key.nextHopCount = static_cast<uint16_t>(std::min<size_t>(facts.hops.size(), UINT16_MAX));
  key.nextHopWeight = hop.weight;
  // Flag bits outside kConfiguredHopFlags are left out, so they make no difference to the key.
  key.nextHopFlags = static_cast<uint8_t>(hop.flags & kConfiguredHopFlags);
  return key;
}

// The fields set before the loop are shared by all hops, the rest are overwritten for each. A
// route with two hops gives two rows with the same destination and metric, and both keys carry a
// nextHopCount of 2, which sends a later delete to RemoveMultipathHop.
void AppendForwardRows(const RouteFacts& facts, std::vector<ForwardRow>& rows) {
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
    // Decided by hasGateway and not by the address, which can be unset for a gateway of another
    // family.
    row.dwForwardType = ForwardTypeOf(facts.type, hop.hasGateway);
    row.key = EncodeRouteKey(RouteKeyOf(facts, hop));
    rows.push_back(row);
  }
}

}  // namespace korvel::linux_platform
