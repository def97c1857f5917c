#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/IpHelper.h"
#include "programs/linux/RouteHelperProtocol.h"

namespace korvel::route_helper {

// What korvel-route-helper lets reach the kernel: the changes the dialog itself makes, and
// nothing wider. A record may be well formed (ReadRequest) and still ask for more than the
// dialog ever does; such a request is refused here, before the platform sees it.
//
// - A create is "Add Route"'s or the route handler's: N.0.0.0 mask 255.0.0.0 (never the
//   loopback network, which the kernel's local table answers for), a unicast route as the route
//   primitives build it (type 4, protocol 3: the main table, protocol static) on an interface,
//   through a unicast gateway or, for a gateway of 0.0.0.0, on-link.
// - A delete is "Remove"'s (the first main-table route to N.0.0.0, whatever its mask) or one of
//   the dialog's own routes: a main-table route whose destination is N.0.0.0.
// - A temporary route (a create marked temporary, a forget, an adopt) is the route handler's: a
//   create of the kind above with the handler's metric, or that route as the table lists it.

// The status of a request that is well formed but more than the dialog asks for.
constexpr Status kErrorAccessDenied = 5;

// The route handler keys its routes by class-A number: it never answers for more at once.
constexpr size_t kMostTemporaryRoutes = 256;

// N.0.0.0 in network byte order: only the first (lowest-addressed) byte may be set.
bool IsClassANetwork(uint32_t destination);

// The row of a create, as the route primitives build it (no key).
bool IsDialogsCreate(const ForwardRow& row);

// The row of a delete, as the Linux table listed it (key included).
bool IsDialogsDelete(const ForwardRow& listed);

// The route handler's route as the Linux table lists it once made.
bool IsHandlersRoute(const ForwardRow& listed);

// The one question the session asks of every request before anything else happens.
bool PolicyAllows(const Request& request);

}  // namespace korvel::route_helper
