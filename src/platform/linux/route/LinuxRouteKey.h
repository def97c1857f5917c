#pragma once

#include <cstdint>

#include "platform/ForwardRow.h"

namespace korvel::linux_platform {

// What the Linux layer needs to find a listed route again, so that deleting a row deletes exactly
// the route it was read from, and so that a route read twice gives equal keys. It travels in the
// row's opaque RouteKey (EncodeRouteKey); nothing outside this layer reads it.
struct LinuxRouteKey {
  uint32_t table = 0;      // RTA_TABLE, else rtm_table; 0: a row not read from the table
  uint32_t nexthopId = 0;  // RTA_NH_ID; 0: the route names its next hops itself
  uint8_t prefixLength = 0;
  uint8_t tos = 0;
  uint8_t scope = 0;
  uint8_t type = 0;      // raw rtm_type
  uint8_t protocol = 0;  // raw rtm_protocol
  bool hasPriority = false;
  uint16_t nextHopCount = 0;     // > 1: the row is one next hop of a multipath route
  uint8_t nextHopWeight = 0;     // rtnh_hops: the weight less one
  uint8_t nextHopFlags = 0;      // the hop's configured RTNH_F_* flags (onlink)
  uint32_t preferredSource = 0;  // RTA_PREFSRC, network byte order; 0: none
  // A digest of everything else by which two routes of one destination may differ: metrics,
  // realm, encapsulation, a gateway of another family, and for a multipath route every next hop
  // with its own realm and encapsulation. 0: the route has none of these (a plain route, as
  // Korvel creates them).
  uint64_t extrasDigest = 0;

  friend bool operator==(const LinuxRouteKey&, const LinuxRouteKey&) = default;
};

// The byte layout, fixed so that equal keys are equal bytes whatever the compiler pads:
// [0,4) table and [4,8) nexthop id, little-endian; then prefix length, tos, scope, type,
// protocol, has-priority (0 or 1); [14,16) next-hop count, little-endian; weight; flags;
// [18,22) preferred source as it is; [22,30) extras digest, little-endian; every byte from 30 on
// is zero.
RouteKey EncodeRouteKey(const LinuxRouteKey& key);
LinuxRouteKey DecodeRouteKey(const RouteKey& key);

}  // namespace korvel::linux_platform
