/*
 * Matches forwarding-table rows to the next hops of kernel routes and builds a request that
 * repeats a multipath route, with one hop left out if asked. RowHopIndex and RouteHoldsRowHop find
 * the hop by gateway, interface and weight, the weight coming from the row's decoded key.
 * RebuildMultipathRoute copies the header and selected attributes of a route message into a new
 * request, while CopyHops gathers the hop records that are appended last.
 */
#include "platform/linux/RouteRebuild.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/linux/NetlinkAttributes.h"

namespace korvel::linux_platform {

namespace {

bool SameHop(const RouteHop& hop, const ForwardRow& row, const LinuxRouteKey& key) {
  return hop.gateway == row.dwForwardNextHop && hop.ifIndex == row.dwForwardIfIndex &&
         hop.weight == key.nextHopWeight;
}

// RTA_MULTIPATH is missing here because its hops are filtered apart; whatever else is not listed
// is dropped from the rebuilt route.
bool IsIdentifyingAttribute(uint16_t type) {
  switch (type) {
    case RTA_TABLE:
    case RTA_DST:
    case RTA_PRIORITY:
    case RTA_PREFSRC:
    case RTA_METRICS:
    case RTA_FLOW:
      return true;
    default:
      return false;
  }
}

// The next hops of RTA_MULTIPATH, without the skipped one, as a new RTA_MULTIPATH payload.
Error CopyHops(const nlattr& multipath, std::optional<size_t> skipHop, std::vector<char>& payload,
               size_t* kept) {
  const auto* at = static_cast<const char*>(mnl_attr_get_payload(&multipath));
  size_t left = mnl_attr_get_payload_len(&multipath);
  for (size_t index = 0; left > 0; ++index) {
    const auto* record = reinterpret_cast<const rtnexthop*>(at);
    if (left < sizeof(rtnexthop) || record->rtnh_len < sizeof(rtnexthop) ||
        record->rtnh_len > left) {
      return MalformedMessage();
    }
    // An empty skipHop equals no index, so then every hop is kept.
    if (index != skipHop) {
      size_t start = payload.size();
      payload.insert(payload.end(), at, at + record->rtnh_len);
      // The padding is written as zeros while rtnh_len keeps the unpadded length: a record of 18
      // bytes takes up 20.
      payload.resize(start + RTNH_ALIGN(record->rtnh_len), 0);
      auto* copy = reinterpret_cast<rtnexthop*>(payload.data() + start);
      // Onlink is a setting; flags such as dead or linkdown report state and do not belong in a
      // request.
      copy->rtnh_flags &= RTNH_F_ONLINK;
      ++*kept;
    }
    size_t step = RTNH_ALIGN(record->rtnh_len);
    // The last record may lack its padding: with 18 bytes left and a step of 20, the unsigned
    // subtraction below would wrap.
    if (step >= left) {
      break;
    }
    at += step;
    left -= step;
  }
  return kOk;
}

}  // namespace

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
  if (!facts.multipath || facts.destination != row.dwForwardDest ||
      facts.priority != row.dwForwardMetric1) {
    return false;
  }
  LinuxRouteKey key = DecodeRouteKey(row.key);
  for (const RouteHop& hop : facts.hops) {
    if (SameHop(hop, row, key)) {
      // The first matching hop decides, and the whole key must then agree, not just its weight.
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
  rtmsg header;
  std::memcpy(&header, mnl_nlmsg_get_payload(&route), sizeof header);
  // The flags in a reported route describe its state, so the request starts without them.
  header.rtm_flags = 0;
  // Sized from the old message so that what is copied from it fits. From here on a failure leaves
  // a partly built request behind, so the returned status must be checked before using it.
  request.emplace(type, flags, route.nlmsg_len + NetlinkRequest::kDefaultCapacity);
  *request->PutHeader<rtmsg>() = header;
  std::vector<char> hops;
  size_t kept = 0;
  bool sawMultipath = false;
  Error status = ForEachMessageAttribute(route, sizeof(rtmsg), [&](const nlattr& attribute) {
    uint16_t attributeType = AttributeType(attribute);
    if (attributeType == RTA_MULTIPATH) {
      sawMultipath = true;
      return CopyHops(attribute, skipHop, hops, &kept);
    }
    if (IsIdentifyingAttribute(attributeType)) {
      request->PutBytes(attributeType, mnl_attr_get_payload(&attribute),
                        mnl_attr_get_payload_len(&attribute));
    }
    return kOk;
  });
  if (status != kOk) {
    return status;
  }
  // Leaving out hop 1 of two gives kept == 1 and a valid request; leaving out the sole hop gives 0
  // and ends here.
  if (!sawMultipath || kept == 0) {
    return EINVAL;
  }
  request->PutBytes(RTA_MULTIPATH, hops.data(), hops.size());
  return kOk;
}

}  // namespace korvel::linux_platform
