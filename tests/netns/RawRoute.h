#pragma once

// What ip cannot ask of the kernel: copies of the route Korvel creates that carry rtm_flags the
// kernel keeps but never dumps, and the question whether a route of exactly a given make exists.
#include <libmnl/libmnl.h>
#include <linux/rtnetlink.h>

#include <optional>

#include "platform/ForwardRow.h"
#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkConnection.h"
#include "platform/linux/netlink/NetlinkSocket.h"
#include "platform/linux/route/RouteRequest.h"

namespace korvel::test {

// Flags the kernel accepts in rtm_flags, keeps with the route and compares when it looks for an
// identical route, but never puts in a dump.
inline constexpr uint32_t kHiddenRouteFlags[] = {RTNH_F_PERVASIVE, 0x20,  0x80, 0x100, 0x400, 0x800,
                                                 0x1000,           0x2000};

// Where a new route goes among the routes of its destination, tos and priority.
inline constexpr uint16_t kAhead = NLM_F_CREATE;
inline constexpr uint16_t kBehind = NLM_F_CREATE | NLM_F_APPEND;
inline constexpr uint16_t kInPlaceOfTheFirst = NLM_F_CREATE | NLM_F_REPLACE;
// No create, exclusive or replace flag: the kernel answers EEXIST when a route of exactly this
// make is there, ENOENT when not, and creates nothing.
inline constexpr uint16_t kOnlyAsk = 0;

// The row's route as Korvel creates it (BuildCreateRequest), sent with placement and rtmFlags.
inline linux_platform::Error SendRowRoute(const ForwardRow& row, uint16_t placement,
                                          uint32_t rtmFlags) {
  using namespace linux_platform;
  NetlinkSocket socket;
  if (Error error = socket.Open(); error != kOk) {
    return error;
  }
  NetlinkConnection connection(socket);
  std::optional<NetlinkRequest> request;
  if (Error error = BuildCreateRequest(row, request); error != kOk) {
    return error;
  }
  nlmsghdr* message = request->Complete();
  if (message == nullptr) {
    return EMSGSIZE;
  }
  message->nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | placement;
  static_cast<rtmsg*>(mnl_nlmsg_get_payload(message))->rtm_flags = rtmFlags;
  return connection.Command(*request);
}

// Does a route of exactly the row's make with exactly rtmFlags exist?
inline bool RowRouteExists(const ForwardRow& row, uint32_t rtmFlags = 0) {
  return SendRowRoute(row, kOnlyAsk, rtmFlags) == EEXIST;
}

}  // namespace korvel::test
