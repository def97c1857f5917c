/*
 * Decides whether a route request may go on by comparing its row, field by field, with the few
 * shapes of route the dialog and its handler use. PolicyAllows picks the test by request kind. The
 * tests depend on the row alone and share the address helpers at the top, which look at bytes in
 * memory order, so the host's endianness does not matter.
 */
#include "programs/linux/HelperPolicy.h"

#include <linux/rtnetlink.h>

#include <array>
#include <cstring>

#include "handler/RouteHandlerTable.h"
#include "platform/linux/route/LinuxRouteKey.h"

namespace korvel::route_helper {

namespace {

// An address in network byte order, as its dotted bytes a.b.c.d.
std::array<uint8_t, 4> DottedBytes(uint32_t address) {
  std::array<uint8_t, 4> bytes{};
  std::memcpy(bytes.data(), &address, sizeof address);
  return bytes;
}

constexpr uint8_t kLoopbackNetwork = 127;

bool IsClassAMask(uint32_t mask) {
  return DottedBytes(mask) == std::array<uint8_t, 4>{255, 0, 0, 0};
}

// A class-A network the dialog may create a route to.
bool IsCreatableNetwork(uint32_t destination) {
  return IsClassANetwork(destination) && DottedBytes(destination)[0] != kLoopbackNetwork;
}

// What an adapter's gateway can be: 0.0.0.0 (on-link), or an address one can send to: not in
// 0/8, not loopback, not multicast, reserved or broadcast.
bool IsGatewayOrOnLink(uint32_t gateway) {
  const uint8_t first = DottedBytes(gateway)[0];
  return gateway == 0 || (first != 0 && first != kLoopbackNetwork && first < 224);
}

}  // namespace

bool IsClassANetwork(uint32_t destination) {
  const std::array<uint8_t, 4> bytes = DottedBytes(destination);
  return bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0;
}

bool IsDialogsCreate(const ForwardRow& row) {
  return IsCreatableNetwork(row.dwForwardDest) && IsClassAMask(row.dwForwardMask) &&
         row.dwForwardType == kForwardTypeIndirect && row.dwForwardProto == kForwardProtoNetMgmt &&
         row.dwForwardIfIndex != 0 && IsGatewayOrOnLink(row.dwForwardNextHop) &&
         row.key == RouteKey{};
}

bool IsDialogsDelete(const ForwardRow& listed) {
  return linux_platform::DecodeRouteKey(listed.key).table == RT_TABLE_MAIN &&
         IsClassANetwork(listed.dwForwardDest);
}

bool IsHandlersRoute(const ForwardRow& listed) {
  const linux_platform::LinuxRouteKey key = linux_platform::DecodeRouteKey(listed.key);
  const uint32_t listedType =
      listed.dwForwardNextHop == 0 ? kForwardTypeDirect : kForwardTypeIndirect;
  return key.table == RT_TABLE_MAIN && key.type == RTN_UNICAST && key.protocol == RTPROT_STATIC &&
         key.scope == RT_SCOPE_UNIVERSE && key.nextHopCount == 1 && key.nexthopId == 0 &&
         IsCreatableNetwork(listed.dwForwardDest) && IsClassAMask(listed.dwForwardMask) &&
         listed.dwForwardType == listedType && listed.dwForwardIfIndex != 0 &&
         IsGatewayOrOnLink(listed.dwForwardNextHop) &&
         listed.dwForwardMetric1 == kHandlerRouteMetric;
}

bool PolicyAllows(const Request& request) {
  switch (request.kind) {
    case RequestKind::kCreate:
      return IsDialogsCreate(request.row) &&
             (!request.temporary || request.row.dwForwardMetric1 == kHandlerRouteMetric);
    case RequestKind::kDelete:
      return IsDialogsDelete(request.row);
    case RequestKind::kForget:
    case RequestKind::kAdopt:
      return IsHandlersRoute(request.row);
    case RequestKind::kGoodbye:
      return true;
  }
  // Reached only by a kind outside the cases above, which is refused.
  return false;
}

}  // namespace korvel::route_helper
