/*
 * Turns link and address messages from the kernel into LinkFacts and AddressFacts. Both parsers
 * reset the output, check that the fixed header is complete, copy it, and then fill in the
 * optional attributes from a table built under a policy list. After an error the output may hold
 * the header fields alone, so the status must be checked before the facts are used.
 */
#include "platform/linux/link/LinkMessage.h"

#include <linux/if.h>
#include <linux/if_addr.h>
#include <linux/if_arp.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cstring>

#include "platform/linux/netlink/NetlinkPolicy.h"

namespace korvel::linux_platform {

namespace {

// The kernel's "forever" in IFA_CACHEINFO.
constexpr uint32_t kInfiniteLifetime = 0xFFFFFFFF;

constexpr AttributePolicies<IFLA_MAX> kLinkPolicies{
    {IFLA_IFNAME, AttributeKind::kText, 0, false},
    {IFLA_IFALIAS, AttributeKind::kText, 0, false},
    {IFLA_ADDRESS, AttributeKind::kBytes, 0, false},
};

// The struct size given here must remain the one that ReadAddressAttributes copies.
constexpr AttributePolicies<IFA_MAX> kAddressPolicies{
    {IFA_LOCAL, AttributeKind::kIpv4, 0, false},
    {IFA_ADDRESS, AttributeKind::kIpv4, 0, false},
    {IFA_CACHEINFO, AttributeKind::kStruct, sizeof(ifa_cacheinfo), false},
};

// An absent attribute leaves its field at the reset value. The hardware address is taken at
// whatever length the attribute has, as not all link types use six bytes.
void ReadLinkAttributes(const AttributeTable<IFLA_MAX>& attributes, LinkFacts& facts) {
  if (const nlattr* name = attributes[IFLA_IFNAME]) {
    facts.name = TextOf(*name);
  }
  if (const nlattr* alias = attributes[IFLA_IFALIAS]) {
    facts.alias = TextOf(*alias);
  }
  if (const nlattr* address = attributes[IFLA_ADDRESS]) {
    const auto* bytes = static_cast<const uint8_t*>(mnl_attr_get_payload(address));
    facts.address.assign(bytes, bytes + mnl_attr_get_payload_len(address));
  }
}

// The link's own address is IFA_LOCAL; IFA_ADDRESS is the peer's on a point-to-point link and
// the same address otherwise.
void ReadAddressAttributes(const AttributeTable<IFA_MAX>& attributes, AddressFacts& facts) {
  const nlattr* address = attributes[IFA_LOCAL] ? attributes[IFA_LOCAL] : attributes[IFA_ADDRESS];
  if (address != nullptr) {
    facts.address = Ipv4Of(*address);
    facts.hasAddress = true;
  }
  // A valid lifetime of 3600 seconds counts as finite and 0xFFFFFFFF does not; without this
  // attribute the field keeps its reset value.
  if (const nlattr* cacheInfo = attributes[IFA_CACHEINFO]) {
    ifa_cacheinfo info;
    std::memcpy(&info, mnl_attr_get_payload(cacheInfo), sizeof info);
    facts.finiteLifetime = info.ifa_valid != kInfiniteLifetime;
  }
}

}  // namespace

Error ParseLinkMessage(const nlmsghdr& message, LinkFacts* facts) {
  *facts = LinkFacts{};
  if (mnl_nlmsg_get_payload_len(&message) < sizeof(ifinfomsg)) {
    return MalformedMessage();
  }
  ifinfomsg header;
  // Copying the header into a local makes its alignment within the message irrelevant.
  std::memcpy(&header, mnl_nlmsg_get_payload(&message), sizeof header);
  facts->index = static_cast<uint32_t>(header.ifi_index);
  facts->hardwareType = header.ifi_type;
  facts->flags = header.ifi_flags;
  AttributeTable<IFLA_MAX> attributes;
  Error error = ParseMessageAttributes(message, sizeof(ifinfomsg), kLinkPolicies, attributes);
  if (error == kOk) {
    ReadLinkAttributes(attributes, *facts);
  }
  return error;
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
  // This comes before the prefix check because other families have longer prefixes: an IPv6 prefix
  // of 64 is valid and must not make the dump fail. Such a message leaves hasAddress as the reset
  // set it.
  if (facts->family != AF_INET) {
    return kOk;
  }
  // An IPv4 prefix has at most 32 bits, so callers that derive a mask from it get a length in
  // range.
  if (facts->prefixLength > 32) {
    return MalformedMessage();
  }
  AttributeTable<IFA_MAX> attributes;
  Error error = ParseMessageAttributes(message, sizeof(ifaddrmsg), kAddressPolicies, attributes);
  if (error == kOk) {
    ReadAddressAttributes(attributes, *facts);
  }
  return error;
}

// Either sign is enough, the interface flag or the hardware type.
bool IsLoopback(const LinkFacts& link) {
  return (link.flags & IFF_LOOPBACK) != 0 || link.hardwareType == ARPHRD_LOOPBACK;
}

}  // namespace korvel::linux_platform
