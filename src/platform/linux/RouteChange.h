#pragma once

#include "platform/IpHelper.h"

namespace korvel {

// Makes the row's route (see BuildCreateRequest).
Status CreateRoute(const ForwardRow& row);

// Deletes exactly the route the row was read from; for one next hop of a multipath route, only
// that next hop.
Status DeleteRoute(const ForwardRow& row);

}  // namespace korvel
