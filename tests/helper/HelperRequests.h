/*
 * Builds the requests that the helper tests start from, all but the goodbye from one fixed route,
 * so that a test states only what it changes. A create carries the bare row, while delete, forget
 * and adopt carry the row with an encoded key. The modifiers work on a copy and return it, so
 * calls can be nested and tests share no state.
 */
#pragma once

#include <linux/rtnetlink.h>

#include <functional>

#include "platform/linux/route/LinuxRouteKey.h"
#include "programs/linux/RouteHelperProtocol.h"
#include "routing/RoutePrimitives.h"
#include "support/Ipv4.h"

namespace korvel::test {

// Requests as the dialog sends them: the route handler's 12.0.0.0/8 through 10.1.0.1 on
// interface 2 with metric 32, and that route as the Linux table lists it.
inline ForwardRow HandlerRowToCreate() {
  return RouteRowToCreate(Ipv4(12, 0, 0, 0), Ipv4(255, 0, 0, 0), Ipv4(10, 1, 0, 1), 2, 32);
}

inline linux_platform::LinuxRouteKey ListedKey() {
  linux_platform::LinuxRouteKey key;
  key.table = RT_TABLE_MAIN;
  key.prefixLength = 8;
  key.scope = RT_SCOPE_UNIVERSE;
  key.type = RTN_UNICAST;
  key.protocol = RTPROT_STATIC;
  key.hasPriority = true;
  key.nextHopCount = 1;
  return key;
}

inline ForwardRow ListedRow(const linux_platform::LinuxRouteKey& key = ListedKey()) {
  ForwardRow row = HandlerRowToCreate();
  row.key = linux_platform::EncodeRouteKey(key);
  return row;
}

// Temporary stands for the route handler's routes, false for the lasting ones of "Add Route".
inline route_helper::Request CreateRequest(bool temporary = true) {
  return {route_helper::RequestKind::kCreate, temporary, HandlerRowToCreate()};
}

inline route_helper::Request DeleteRequest() {
  return {route_helper::RequestKind::kDelete, false, ListedRow()};
}

inline route_helper::Request ForgetRequest() {
  return {route_helper::RequestKind::kForget, false, ListedRow()};
}

inline route_helper::Request AdoptRequest() {
  return {route_helper::RequestKind::kAdopt, false, ListedRow()};
}

inline route_helper::Request GoodbyeRequest() {
  return {route_helper::RequestKind::kGoodbye, false, ForwardRow{}};
}

// A request with its row, or its row's key, changed.
inline route_helper::Request WithRow(route_helper::Request request,
                                     const std::function<void(ForwardRow&)>& change) {
  change(request.row);
  return request;
}

inline route_helper::Request WithKey(
    route_helper::Request request,
    const std::function<void(linux_platform::LinuxRouteKey&)>& change) {
  // The row holds its key encoded, so the key is decoded, changed and encoded again. The row's
  // other fields stay as they were.
  linux_platform::LinuxRouteKey key = linux_platform::DecodeRouteKey(request.row.key);
  change(key);
  request.row.key = linux_platform::EncodeRouteKey(key);
  return request;
}

}  // namespace korvel::test
