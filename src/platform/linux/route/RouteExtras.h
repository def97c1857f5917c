#pragma once

#include <cstdint>

#include "platform/linux/route/RouteMessage.h"

namespace korvel::linux_platform {

// The digest that LinuxRouteKey::extrasDigest carries: FNV-1a over each of RTA_METRICS,
// RTA_FLOW, RTA_ENCAP_TYPE, RTA_ENCAP, RTA_VIA and RTA_MULTIPATH that the route has (type,
// length and payload, in that order), next hops with only their configured flags, and for a
// multipath route its configured route flags. The kernel writes these the same way every time it
// dumps one route, so reading a route twice gives one digest. 0 when the route has none of them.
uint64_t DigestRouteExtras(const RouteAttributes& attributes, uint32_t routeFlags);

}  // namespace korvel::linux_platform
