#pragma once

#include <cstddef>

namespace korvel::bench {

// The floor for any listing: one RTM_GETROUTE dump of every IPv4 route, the request Korvel sends,
// whose replies are only received and counted. Answers the number of route messages; -1 when the
// socket or the dump failed.
long BareRouteDump();

}  // namespace korvel::bench
