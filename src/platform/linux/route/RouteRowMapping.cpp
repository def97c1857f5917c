/*
 * Translates between rtnetlink's route values and those of the forwarding table: types and
 * protocols one way, masks and prefix lengths both ways. The functions keep no state, and the mask
 * functions do their bit work in host byte order.
 */
#include "platform/linux/route/RouteRowMapping.h"

#include <arpa/inet.h>
#include <linux/rtnetlink.h>

#include <bit>

#include "platform/IpHelper.h"

namespace korvel::linux_platform {

uint32_t ForwardTypeOf(uint8_t routeType, bool throughGateway) {
  switch (routeType) {
    case RTN_UNICAST:
      // Unicast is the one type where the gateway matters.
      return throughGateway ? kForwardTypeIndirect : kForwardTypeDirect;
    case RTN_LOCAL:
    case RTN_BROADCAST:
    case RTN_ANYCAST:
    case RTN_MULTICAST:
      return kForwardTypeDirect;
    case RTN_BLACKHOLE:
    case RTN_UNREACHABLE:
    case RTN_PROHIBIT:
    case RTN_THROW:
      return kForwardTypeInvalid;
    default:
      return kForwardTypeOther;
  }
}

uint32_t ForwardProtoOf(uint8_t routeProtocol) {
  switch (routeProtocol) {
    case RTPROT_KERNEL:
      return kForwardProtoLocal;
    case RTPROT_BOOT:
    case RTPROT_STATIC:
    case RTPROT_DHCP:
      return kForwardProtoNetMgmt;
    case RTPROT_REDIRECT:
    case RTPROT_RA:
      return kForwardProtoIcmp;
    case RTPROT_RIP:
      return kForwardProtoRip;
    case RTPROT_ISIS:
      return kForwardProtoIsIs;
    case RTPROT_OSPF:
      return kForwardProtoOspf;
    case RTPROT_BGP:
      return kForwardProtoBgp;
    default:
      return kForwardProtoOther;
  }
}

uint32_t MaskFromPrefixLength(uint8_t prefixLength) {
  if (prefixLength == 0) {
    return 0;
  }
  // Length 24 gives ~0x000000FF, which is 255.255.255.0. Lengths from 32 up are split off because
  // shifting a 32-bit value by 32 is undefined.
  uint32_t bits = prefixLength >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> prefixLength);
  return htonl(bits);
}

std::optional<uint8_t> PrefixLengthFromMask(uint32_t mask) {
  uint32_t bits = ntohl(mask);
  // A contiguous mask is ones then zeros, so its complement plus one is a power of two (or 0).
  uint32_t hostPart = ~bits;
  if ((hostPart & (hostPart + 1)) != 0) {
    return std::nullopt;
  }
  return static_cast<uint8_t>(std::popcount(bits));
}

}  // namespace korvel::linux_platform
