#include "platform/linux/route/RouteRebuild.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <vector>

#include "platform/linux/route/NextHopWalk.h"

namespace korvel::linux_platform {

namespace {

// The configured flags count: a multipath route may hold the same gateway on the same interface
// twice, once on-link and once not, and each row must find its own hop.
bool SameHop(const RouteHop& hop, const ForwardRow& row, const LinuxRouteKey& key) {
  return hop.gateway == row.dwForwardNextHop && hop.ifIndex == row.dwForwardIfIndex &&
         hop.weight == key.nextHopWeight && (hop.flags & kConfiguredHopFlags) == key.nextHopFlags;
}

// The next hops of RTA_MULTIPATH, without the skipped one, as a new RTA_MULTIPATH payload.
// Next-hop flags the kernel only reports (dead, link down, offload) are left out; the configured
// ones (kConfiguredHopFlags, which the kernel's own match of a hop compares) stay with their hop.
Error CopyHops(const nlattr& multipath, std::optional<size_t> skipHop, std::vector<char>& payload,
               size_t* kept) {
  size_t index = 0;
  return ForEachNextHop(mnl_attr_get_payload(&multipath), mnl_attr_get_payload_len(&multipath),
                        [&](const NextHopRecord& record) {
                          if (index++ == skipHop) {
                            return kOk;
                          }
                          size_t start = payload.size();
                          payload.insert(payload.end(), record.bytes, record.bytes + record.length);
                          payload.resize(start + RTNH_ALIGN(record.length), 0);
                          auto* copy = reinterpret_cast<rtnexthop*>(payload.data() + start);
                          copy->rtnh_flags &= kConfiguredHopFlags;
                          ++*kept;
                          return kOk;
                        });
}

// What a route that uses a nexthop object says of itself; its realm and encapsulation belong to
// the object, and the kernel refuses them beside its id.
bool BelongsToRoute(uint16_t type, bool usesObject) {
  return !usesObject || (type != RTA_FLOW && type != RTA_ENCAP_TYPE && type != RTA_ENCAP);
}

// The attributes of kRoutePolicies that identify a route, in the order of attribute type.
void PutIdentifyingAttributes(const RouteAttributes& attributes, NetlinkRequest& request,
                              bool usesObject = false) {
  for (uint16_t type = 0; type <= RTA_MAX; ++type) {
    const AttributePolicy* policy = kRoutePolicies.Find(type);
    const nlattr* attribute = attributes[type];
    if (policy != nullptr && policy->identifiesRoute && attribute != nullptr &&
        BelongsToRoute(type, usesObject)) {
      request.PutBytes(type, mnl_attr_get_payload(attribute), mnl_attr_get_payload_len(attribute));
    }
  }
}

void PutSingleHop(const RouteAttributes& attributes, NetlinkRequest& request) {
  for (uint16_t type : {RTA_OIF, RTA_GATEWAY, RTA_VIA}) {
    if (const nlattr* attribute = attributes[type]) {
      request.PutBytes(type, mnl_attr_get_payload(attribute), mnl_attr_get_payload_len(attribute));
    }
  }
}

// One hop left goes as a plain route (interface, then the hop's own gateway, realm and
// encapsulation): a one-hop RTA_MULTIPATH would keep the hop's weight, which the kernel never
// dumps for a route of one hop, so nothing could later tell that route from a copy of it. Only
// those attributes move up, and none the route already has, so a hop can never rename the
// route's table, destination or anything else it names.
Error PutLoneHop(const rtnexthop& hop, const RouteAttributes& route, NetlinkRequest& request) {
  request.PutU32(RTA_OIF, static_cast<uint32_t>(hop.rtnh_ifindex));
  const size_t attributesAt = RTNH_ALIGN(sizeof(rtnexthop));
  if (hop.rtnh_len <= attributesAt) {
    return kOk;
  }
  return ForEachAttribute(reinterpret_cast<const char*>(&hop) + attributesAt,
                          hop.rtnh_len - attributesAt, [&](const nlattr& attribute) {
                            const uint16_t type = AttributeType(attribute);
                            const bool hopsOwn = type == RTA_GATEWAY || type == RTA_VIA ||
                                                 type == RTA_FLOW || type == RTA_ENCAP_TYPE ||
                                                 type == RTA_ENCAP;
                            // The route's own attributes already sent win; a gateway of
                            // the route beside its hops (no kernel dumps both) was not sent.
                            const AttributePolicy* policy = kRoutePolicies.Find(type);
                            const bool routeSentIt = route[type] != nullptr && policy != nullptr &&
                                                     policy->identifiesRoute;
                            if (hopsOwn && !routeSentIt) {
                              request.PutBytes(type, mnl_attr_get_payload(&attribute),
                                               mnl_attr_get_payload_len(&attribute));
                            }
                            return kOk;
                          });
}

}  // namespace

Error BuildExistenceProbe(const nlmsghdr& route, std::optional<NetlinkRequest>& request) {
  constexpr uint16_t kCompareOnly = NLM_F_REQUEST | NLM_F_ACK;
  if (route.nlmsg_type != RTM_NEWROUTE || mnl_nlmsg_get_payload_len(&route) < sizeof(rtmsg)) {
    return MalformedMessage();
  }
  RouteAttributes attributes;
  if (Error error = ParseRouteAttributes(route, attributes); error != kOk) {
    return error;
  }
  const nlattr* nexthopId = attributes[RTA_NH_ID];
  if (attributes[RTA_MULTIPATH] != nullptr && nexthopId == nullptr) {
    return RebuildMultipathRoute(route, RTM_NEWROUTE, kCompareOnly, std::nullopt, request);
  }
  rtmsg header;
  std::memcpy(&header, mnl_nlmsg_get_payload(&route), sizeof header);
  header.rtm_flags = nexthopId != nullptr ? 0 : header.rtm_flags & kConfiguredHopFlags;
  request.emplace(RTM_NEWROUTE, kCompareOnly, route.nlmsg_len + NetlinkRequest::kDefaultCapacity);
  *request->PutHeader<rtmsg>() = header;
  PutIdentifyingAttributes(attributes, *request, nexthopId != nullptr);
  if (nexthopId != nullptr) {
    request->PutU32(RTA_NH_ID, U32Of(*nexthopId));
  } else {
    PutSingleHop(attributes, *request);
  }
  return kOk;
}

std::optional<size_t> RowHopIndex(const RouteFacts& facts, const ForwardRow& row) {
  LinuxRouteKey key = DecodeRouteKey(row.key);
  for (size_t i = 0; i < facts.hops.size(); ++i) {
    if (SameHop(facts.hops[i], row, key)) {
      return i;
    }
  }
  return std::nullopt;
}

bool RouteHoldsRowHop(const RouteFacts& facts, const ForwardRow& row) {
  if (facts.destination != row.dwForwardDest || facts.priority != row.dwForwardMetric1) {
    return false;
  }
  LinuxRouteKey key = DecodeRouteKey(row.key);
  for (const RouteHop& hop : facts.hops) {
    if (SameHop(hop, row, key)) {
      return RouteKeyOf(facts, hop) == key;
    }
  }
  return false;
}

Error RebuildMultipathRoute(const nlmsghdr& route, uint16_t type, uint16_t flags,
                            std::optional<size_t> skipHop, std::optional<NetlinkRequest>& request) {
  if (route.nlmsg_type != RTM_NEWROUTE || mnl_nlmsg_get_payload_len(&route) < sizeof(rtmsg)) {
    return MalformedMessage();
  }
  RouteAttributes attributes;
  if (Error error = ParseRouteAttributes(route, attributes); error != kOk) {
    return error;
  }
  const nlattr* multipath = attributes[RTA_MULTIPATH];
  if (multipath == nullptr) {
    return EINVAL;
  }
  std::vector<char> hops;
  size_t kept = 0;
  if (Error error = CopyHops(*multipath, skipHop, hops, &kept); error != kOk) {
    return error;
  }
  if (kept == 0) {
    return EINVAL;
  }
  rtmsg header;
  std::memcpy(&header, mnl_nlmsg_get_payload(&route), sizeof header);
  const auto* lone = reinterpret_cast<const rtnexthop*>(hops.data());
  header.rtm_flags = kept == 1 ? lone->rtnh_flags : 0;
  request.emplace(type, flags, route.nlmsg_len + NetlinkRequest::kDefaultCapacity);
  *request->PutHeader<rtmsg>() = header;
  PutIdentifyingAttributes(attributes, *request);
  if (kept == 1) {
    return PutLoneHop(*lone, attributes, *request);
  }
  request->PutBytes(RTA_MULTIPATH, hops.data(), hops.size());
  return kOk;
}

}  // namespace korvel::linux_platform
