/*
 * Turns the kernel's link and address messages into plain facts for the adapter query. Each parser
 * resets its output, checks that the fixed header is complete, copies it out, and then passes the
 * attributes that follow to a reader which picks out the few it knows and ignores the rest. An
 * error can therefore leave the facts partly filled, so they count only when the parser answers
 * kOk.
 */
#include "platform/linux/LinkMessage.h"

#include <linux/if.h>
#include <linux/if_addr.h>
#include <linux/if_arp.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cstring>

#include "platform/linux/NetlinkAttributes.h"

namespace korvel::linux_platform {

namespace {

// The kernel's "forever" in IFA_CACHEINFO.
constexpr uint32_t kInfiniteLifetime = 0xFFFFFFFF;

Error ReadLinkAttribute(const nlattr& attribute, LinkFacts& facts) {
  switch (AttributeType(attribute)) {
    case IFLA_IFNAME:
      facts.name = ReadText(attribute);
      break;
    case IFLA_IFALIAS:
      facts.alias = ReadText(attribute);
      break;
    case IFLA_ADDRESS: {
      const auto* bytes = static_cast<const uint8_t*>(mnl_attr_get_payload(&attribute));
      // The length is taken from the attribute, as hardware addresses differ in size between link
      // types; Ethernet gives 6 bytes.
      facts.address.assign(bytes, bytes + mnl_attr_get_payload_len(&attribute));
      break;
    }
    default:
      break;
  }
  return kOk;
}

Error ReadCacheInfo(const nlattr& attribute, AddressFacts& facts) {
  if (mnl_attr_get_payload_len(&attribute) < sizeof(ifa_cacheinfo)) {
    return MalformedMessage();
  }
  // Copied out rather than read in place, so the payload's alignment does not matter.
  ifa_cacheinfo info;
  std::memcpy(&info, mnl_attr_get_payload(&attribute), sizeof info);
  facts.finiteLifetime = info.ifa_valid != kInfiniteLifetime;
  return kOk;
}

// IFA_LOCAL is the interface's own address, while IFA_ADDRESS is the peer's on a point-to-point
// link. The local one wins in either order: arriving second it overwrites, and arriving first it
// sets hasLocal, which keeps IFA_ADDRESS out.
Error ReadAddressAttribute(const nlattr& attribute, AddressFacts& facts, bool& hasLocal) {
  switch (AttributeType(attribute)) {
    case IFA_LOCAL:
      hasLocal = true;
      facts.hasAddress = true;
      return ReadIpv4(attribute, &facts.address) ? kOk : MalformedMessage();
    case IFA_ADDRESS: {
      uint32_t address = 0;
      if (!ReadIpv4(attribute, &address)) {
        return MalformedMessage();
      }
      if (!hasLocal) {
        facts.address = address;
        facts.hasAddress = true;
      }
      return kOk;
    }
    case IFA_CACHEINFO:
      return ReadCacheInfo(attribute, facts);
    default:
      return kOk;
  }
}

}  // namespace

Error ParseLinkMessage(const nlmsghdr& message, LinkFacts* facts) {
  *facts = LinkFacts{};
  if (mnl_nlmsg_get_payload_len(&message) < sizeof(ifinfomsg)) {
    return MalformedMessage();
  }
  ifinfomsg header;
  std::memcpy(&header, mnl_nlmsg_get_payload(&message), sizeof header);
  facts->index = static_cast<uint32_t>(header.ifi_index);
  facts->hardwareType = header.ifi_type;
  facts->flags = header.ifi_flags;
  return ForEachMessageAttribute(message, sizeof(ifinfomsg), [&](const nlattr& attribute) {
    return ReadLinkAttribute(attribute, *facts);
  });
}

Error ParseAddressMessage(const nlmsghdr& message, AddressFacts* facts) {
  *facts = AddressFacts{};
  if (mnl_nlmsg_get_payload_len(&message) < sizeof(ifaddrmsg)) {
    return MalformedMessage();
  }
  ifaddrmsg header;
  std::memcpy(&header, mnl_nlmsg_get_payload(&message), sizeof header);
  facts->family = header.ifa_family;
  facts->index = header.ifa_index;
  facts->prefixLength = header.ifa_prefixlen;
  // Leaves before the checks below, which hold for IPv4 alone: an IPv6 prefix may reach 128 and
  // its addresses take 16 bytes. The caller tells such a message by its family, with hasAddress
  // still as it was reset.
  if (facts->family != AF_INET) {
    return kOk;
  }
  if (facts->prefixLength > 32) {
    return MalformedMessage();
  }
  bool hasLocal = false;
  return ForEachMessageAttribute(message, sizeof(ifaddrmsg), [&](const nlattr& attribute) {
    return ReadAddressAttribute(attribute, *facts, hasLocal);
  });
}

bool IsLoopback(const LinkFacts& link) {
  return (link.flags & IFF_LOOPBACK) != 0 || link.hardwareType == ARPHRD_LOOPBACK;
}

}  // namespace korvel::linux_platform
