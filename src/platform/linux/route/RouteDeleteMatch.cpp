/*
 * Turns a dumped route into a comparable form, and from that form both predicts which routes a
 * delete request would hit and builds the request itself. ReadRouteMatch fills a RouteMatch from a
 * netlink message, NameForDelete derives from it a request that names as much as it can,
 * KernelWouldDelete compares such a request with a route, and BuildExactDeleteRequest writes it as
 * RTM_DELROUTE. The prediction holds only while the comparing and the writing side treat each
 * field alike, so a change to one needs the matching change in the other.
 */
#include "platform/linux/route/RouteDeleteMatch.h"

#include <sys/socket.h>

#include <cstring>

#include "platform/linux/route/NextHopWalk.h"

namespace korvel::linux_platform {

namespace {

// The IPv4 gateway of RTA_GATEWAY, or of an RTA_VIA of family AF_INET; a gateway of another
// family is no IPv4 gateway, and a request naming one never matches it.
void ReadGateway(const nlattr* gateway, const nlattr* via, HopMatch& hop) {
  if (gateway != nullptr) {
    hop.gateway = Ipv4Of(*gateway);
    hop.hasGateway = true;
    return;
  }
  if (via != nullptr) {
    const auto* payload = static_cast<const rtvia*>(mnl_attr_get_payload(via));
    if (payload->rtvia_family == AF_INET &&
        mnl_attr_get_payload_len(via) - sizeof(rtvia) == sizeof(uint32_t)) {
      std::memcpy(&hop.gateway, payload->rtvia_addr, sizeof hop.gateway);
      hop.hasGateway = true;
    }
  }
}

// A hop without a realm is recorded as realm 0 with hasFlow set, so that having no realm is itself
// something to compare and to name in a request.
void ReadFlow(const nlattr* flow, HopMatch& hop) {
  hop.flow = flow != nullptr ? U32Of(*flow) : 0;
  hop.hasFlow = true;
}

Error ReadMultipathHops(const nlattr& multipath, std::vector<HopMatch>& hops) {
  RouteAttributes attributes;
  return ForEachNextHop(mnl_attr_get_payload(&multipath), mnl_attr_get_payload_len(&multipath),
                        [&](const NextHopRecord& record) {
                          HopMatch hop;
                          hop.ifIndex = static_cast<uint32_t>(record.header->rtnh_ifindex);
                          // One set of attributes serves all the hops, so it is emptied first;
                          // otherwise a hop without a gateway could take over that of the hop
                          // before it.
                          attributes.Clear();
                          const size_t attributesAt = RTNH_ALIGN(sizeof(rtnexthop));
                          // A record of just the 8-byte rtnexthop header is a valid hop: it has an
                          // interface, no gateway and realm 0.
                          if (record.length > attributesAt) {
                            if (Error error = ParseAttributes(record.bytes + attributesAt,
                                                              record.length - attributesAt,
                                                              kNextHopPolicies, attributes);
                                error != kOk) {
                              return error;
                            }
                          }
                          ReadGateway(attributes[RTA_GATEWAY], attributes[RTA_VIA], hop);
                          ReadFlow(attributes[RTA_FLOW], hop);
                          hops.push_back(hop);
                          return kOk;
                        });
}

Error ReadMetrics(const nlattr& metrics, RouteMatch& match) {
  return ForEachAttribute(mnl_attr_get_payload(&metrics), mnl_attr_get_payload_len(&metrics),
                          [&](const nlattr& metric) {
                            const uint16_t type = AttributeType(metric) & NLA_TYPE_MASK;
                            const size_t length = mnl_attr_get_payload_len(&metric);
                            const auto* payload =
                                static_cast<const char*>(mnl_attr_get_payload(&metric));
                            // Metrics outside the slots are passed over rather than refused, so
                            // they are neither compared nor named; the check also keeps the index
                            // used below in range.
                            if (type == 0 || type >= kMetricSlots) {
                              return kOk;
                            }
                            if (type == RTAX_CC_ALGO) {
                              // strnlen stops at the attribute's end, so a name without a closing
                              // zero byte is not read past its payload.
                              match.congestionControl.assign(payload, strnlen(payload, length));
                            } else if (length == sizeof(uint32_t)) {
                              std::memcpy(&match.metrics[type], payload, sizeof(uint32_t));
                            } else {
                              return MalformedMessage();
                            }
                            match.namedMetrics.set(type);
                            return kOk;
                          });
}

// A field the request leaves out matches anything. A wanted gateway also needs the route's hop to
// have an IPv4 gateway at all, not just an equal address field.
bool SameFirstHop(const HopMatch& wanted, const HopMatch& first) {
  return (!wanted.hasFlow || wanted.flow == first.flow) &&
         (wanted.ifIndex == 0 || wanted.ifIndex == first.ifIndex) &&
         (!wanted.hasGateway || (first.hasGateway && wanted.gateway == first.gateway));
}

// The multipath walk of fib_nh_match: the route's hops lead, each against the request's hop at
// the same place.
bool SameHops(const std::vector<HopMatch>& wanted, const std::vector<HopMatch>& hops) {
  // The loop runs over the route's hops, so the two lists are not treated alike: a request for
  // hops A, B fails on a route A, B, C at i = 2, but matches a route that has only A.
  for (size_t i = 0; i < hops.size(); ++i) {
    if (i >= wanted.size()) {
      return false;
    }
    const HopMatch& want = wanted[i];
    if ((want.ifIndex != 0 && want.ifIndex != hops[i].ifIndex) ||
        (want.hasGateway && (!hops[i].hasGateway || want.gateway != hops[i].gateway)) ||
        (want.hasFlow && want.flow != hops[i].flow)) {
      return false;
    }
  }
  return true;
}

bool NextHopsMatch(const RouteMatch& request, const RouteMatch& route) {
  if (request.priority != 0 && request.priority != route.priority) {
    return false;
  }
  // A named nexthop id settles the answer alone; hops are not looked at after it.
  if (request.nexthopId != 0) {
    return route.nexthopId == request.nexthopId;
  }
  // A lone hop counts as named only through its interface or gateway. With nothing but a realm it
  // does not, and such a request matches a route whatever its hops are.
  const bool namesOneHop = !request.multipath && !request.hops.empty() &&
                           (request.hops[0].ifIndex != 0 || request.hops[0].hasGateway);
  // A route that uses a nexthop object cannot agree with a request that spells out hops, but one
  // that names no hop still matches it.
  if (route.nexthopId != 0) {
    return !namesOneHop && !request.multipath;
  }
  if (namesOneHop) {
    return !route.hops.empty() && SameFirstHop(request.hops[0], route.hops[0]);
  }
  return !request.multipath || SameHops(request.hops, route.hops);
}

// The route's own namedMetrics are not consulted: a metric the request names is compared by value
// even when the route's dump did not carry it.
bool MetricsMatch(const RouteMatch& request, const RouteMatch& route) {
  for (size_t type = 1; type < kMetricSlots; ++type) {
    if (!request.namedMetrics.test(type)) {
      continue;
    }
    if (type == RTAX_CC_ALGO ? request.congestionControl != route.congestionControl
                             : request.metrics[type] != route.metrics[type]) {
      return false;
    }
  }
  return true;
}

// nla_len covers header and data but not the padding, while the buffer grows to a multiple of four
// so that the next attribute starts aligned. A five-letter name with its zero byte gives nla_len 4
// + 6 = 10 and takes 12 bytes.
void AppendAttribute(std::vector<char>& bytes, uint16_t type, const void* data, size_t length) {
  nlattr header{};
  header.nla_type = type;
  header.nla_len = static_cast<uint16_t>(sizeof header + length);
  const size_t start = bytes.size();
  bytes.resize(start + MNL_ALIGN(sizeof header + length), 0);
  std::memcpy(bytes.data() + start, &header, sizeof header);
  std::memcpy(bytes.data() + start + sizeof header, data, length);
}

// The result is empty when no metric is named, and BuildExactDeleteRequest then leaves RTA_METRICS
// out.
std::vector<char> MetricsPayload(const RouteMatch& request) {
  std::vector<char> bytes;
  for (uint16_t type = 1; type < kMetricSlots; ++type) {
    if (!request.namedMetrics.test(type)) {
      continue;
    }
    if (type == RTAX_CC_ALGO) {
      // The size plus one takes along the closing zero byte of c_str().
      AppendAttribute(bytes, type, request.congestionControl.c_str(),
                      request.congestionControl.size() + 1);
    } else {
      AppendAttribute(bytes, type, &request.metrics[type], sizeof(uint32_t));
    }
  }
  return bytes;
}

std::vector<char> MultipathPayload(const std::vector<HopMatch>& hops) {
  std::vector<char> bytes;
  for (const HopMatch& hop : hops) {
    std::vector<char> attributes;
    if (hop.hasGateway) {
      AppendAttribute(attributes, RTA_GATEWAY, &hop.gateway, sizeof hop.gateway);
    }
    if (hop.hasFlow) {
      AppendAttribute(attributes, RTA_FLOW, &hop.flow, sizeof hop.flow);
    }
    rtnexthop header{};
    // The attributes are built first because the header must state their size: with a gateway and
    // a realm, rtnh_len is 8 + 8 + 8 = 24. They are already padded, so the next record starts
    // aligned without more filling.
    header.rtnh_len = static_cast<unsigned short>(RTNH_ALIGN(sizeof header) + attributes.size());
    header.rtnh_ifindex = static_cast<int>(hop.ifIndex);
    const size_t start = bytes.size();
    bytes.resize(start + RTNH_ALIGN(sizeof header), 0);
    std::memcpy(bytes.data() + start, &header, sizeof header);
    bytes.insert(bytes.end(), attributes.begin(), attributes.end());
  }
  return bytes;
}

// Keeps the precedence of NextHopsMatch: a nexthop id goes alone, then a hop list, then a lone
// hop. A lone hop's zero interface or missing gateway is left out, which makes it match anything.
void PutNextHops(const RouteMatch& request, NetlinkRequest& message) {
  if (request.nexthopId != 0) {
    message.PutU32(RTA_NH_ID, request.nexthopId);
    return;
  }
  if (request.multipath) {
    std::vector<char> hops = MultipathPayload(request.hops);
    message.PutBytes(RTA_MULTIPATH, hops.data(), hops.size());
    return;
  }
  if (request.hops.empty()) {
    return;
  }
  const HopMatch& hop = request.hops[0];
  if (hop.ifIndex != 0) {
    message.PutU32(RTA_OIF, hop.ifIndex);
  }
  if (hop.hasGateway) {
    message.PutBytes(RTA_GATEWAY, &hop.gateway, sizeof hop.gateway);
  }
  if (hop.hasFlow) {
    message.PutU32(RTA_FLOW, hop.flow);
  }
}

}  // namespace

// The match is reset first, so nothing of an earlier route stays in it. After an error it may be
// partly filled and must not be used.
Error ReadRouteMatch(const nlmsghdr& route, RouteMatch& match) {
  match = RouteMatch{};
  if (mnl_nlmsg_get_payload_len(&route) < sizeof(rtmsg)) {
    return MalformedMessage();
  }
  rtmsg header;
  std::memcpy(&header, mnl_nlmsg_get_payload(&route), sizeof header);
  match.type = header.rtm_type;
  match.scope = header.rtm_scope;
  match.protocol = header.rtm_protocol;
  RouteAttributes attributes;
  if (Error error = ParseRouteAttributes(route, attributes); error != kOk) {
    return error;
  }
  if (const nlattr* source = attributes[RTA_PREFSRC]) {
    match.preferredSource = Ipv4Of(*source);
  }
  if (const nlattr* priority = attributes[RTA_PRIORITY]) {
    match.priority = U32Of(*priority);
  }
  if (const nlattr* nexthopId = attributes[RTA_NH_ID]) {
    match.nexthopId = U32Of(*nexthopId);
  }
  if (const nlattr* metrics = attributes[RTA_METRICS]) {
    if (Error error = ReadMetrics(*metrics, match); error != kOk) {
      return error;
    }
  }
  // In a multipath route the interface, gateway and realm belong to each hop's record, so the
  // route's top-level ones are not read.
  if (const nlattr* multipath = attributes[RTA_MULTIPATH]) {
    match.multipath = true;
    return ReadMultipathHops(*multipath, match.hops);
  }
  HopMatch single;
  if (const nlattr* interface = attributes[RTA_OIF]) {
    single.ifIndex = U32Of(*interface);
  }
  ReadGateway(attributes[RTA_GATEWAY], attributes[RTA_VIA], single);
  ReadFlow(attributes[RTA_FLOW], single);
  // Exactly one hop is stored even when the route has neither interface nor gateway, as a
  // blackhole route may not.
  match.hops.push_back(single);
  return kOk;
}

// Type, scope, protocol, preferred source and priority are copied as they were read. Where such a
// value means "any" in a request, as preferred source 0 does, the request stays wider than the
// target and can match other routes too.
RouteMatch NameForDelete(const RouteMatch& target) {
  RouteMatch request = target;
  request.hops.clear();
  // With a nexthop id the hop list stays empty, since the id is all that PutNextHops sends.
  if (target.nexthopId == 0) {
    // Every route's hops go as RTA_MULTIPATH, a single hop as a one-hop list: there the kernel
    // compares each hop's realm by its presence (realm 0 included), and a route with more hops
    // than the list never matches, whereas a lone gateway is compared with a route's first hop
    // only and a lone realm 0 means "any".
    request.multipath = true;
    for (HopMatch hop : target.hops) {
      hop.hasFlow = true;
      request.hops.push_back(hop);
    }
  }
  for (uint16_t type = 1; type <= RTAX_MAX && type < kMetricSlots; ++type) {
    // Features are compared without the bit the kernel keeps for an ECN congestion-control
    // algorithm and never dumps, so the dumped value names them exactly. A congestion-control
    // algorithm is named by a name the kernel looks up (and tries to load a module for when it
    // does not know it), so "none" cannot be asked for: it is named only when the route has one.
    if (type != RTAX_CC_ALGO) {
      // Set even for a metric the target does not have: its slot's value goes into the request and
      // keeps out a route that has another value there.
      request.namedMetrics.set(type);
    }
  }
  return request;
}

// Zero means "any" for type, protocol and preferred source. Scope cannot use zero for that,
// because 0 is RT_SCOPE_UNIVERSE, a real scope, so RT_SCOPE_NOWHERE takes that part. Table,
// destination, prefix length and tos are not compared, so the answer only means something for a
// route that shares them with the request.
bool KernelWouldDelete(const RouteMatch& request, const RouteMatch& route) {
  return (request.type == 0 || request.type == route.type) &&
         (request.scope == RT_SCOPE_NOWHERE || request.scope == route.scope) &&
         (request.preferredSource == 0 || request.preferredSource == route.preferredSource) &&
         (request.protocol == 0 || request.protocol == route.protocol) &&
         NextHopsMatch(request, route) && MetricsMatch(request, route);
}

Error BuildExactDeleteRequest(const RouteFacts& facts, const RouteMatch& request,
                              std::optional<NetlinkRequest>& message) {
  if (facts.prefixLength > 32) {
    return EINVAL;
  }
  // Room for the fixed part, every metric and every next hop with its gateway and realm.
  const size_t capacity = NetlinkRequest::kDefaultCapacity + kMetricSlots * 8 +
                          request.congestionControl.size() + request.hops.size() * 32;
  // The capacity covers the largest payloads: a metric takes 4 bytes of header and 4 of value, and
  // a hop at most 24 of its 32 bytes. For the algorithm's name, the slot's 8 bytes hold the
  // header, the zero byte and up to 3 of padding.
  message.emplace(RTM_DELROUTE, NLM_F_REQUEST | NLM_F_ACK, capacity);
  auto* header = message->PutHeader<rtmsg>();
  header->rtm_family = AF_INET;
  header->rtm_dst_len = facts.prefixLength;
  header->rtm_tos = facts.tos;
  header->rtm_type = request.type;
  header->rtm_scope = request.scope;
  header->rtm_protocol = request.protocol;
  // The header's table field is one byte wide: table 254 fits, while table 1000 is sent as
  // RT_TABLE_UNSPEC and is carried by RTA_TABLE alone.
  header->rtm_table =
      facts.table < 256 ? static_cast<uint8_t>(facts.table) : uint8_t{RT_TABLE_UNSPEC};
  message->PutU32(RTA_TABLE, facts.table);
  message->PutBytes(RTA_DST, &facts.destination, sizeof facts.destination);
  // Priority 0 is left out, just as NextHopsMatch takes 0 to mean any priority.
  if (request.priority != 0) {
    message->PutU32(RTA_PRIORITY, request.priority);
  }
  if (request.preferredSource != 0) {
    message->PutBytes(RTA_PREFSRC, &request.preferredSource, sizeof request.preferredSource);
  }
  std::vector<char> metrics = MetricsPayload(request);
  if (!metrics.empty()) {
    message->PutBytes(RTA_METRICS, metrics.data(), metrics.size());
  }
  PutNextHops(request, *message);
  return kOk;
}

}  // namespace korvel::linux_platform
