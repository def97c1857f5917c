#pragma once

#include <linux/netlink.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/LinuxError.h"

namespace korvel::linux_platform {

// What one RTM_NEWLINK message says about a link.
struct LinkFacts {
  uint32_t index = 0;
  uint16_t hardwareType = 0;  // ARPHRD_*
  uint32_t flags = 0;         // IFF_*
  std::string name;
  std::string alias;
  std::vector<uint8_t> address;
};

// What one RTM_NEWADDR message says about an address.
struct AddressFacts {
  uint8_t family = 0;
  uint32_t index = 0;
  uint8_t prefixLength = 0;
  uint32_t address = 0;  // network byte order: IFA_LOCAL, else IFA_ADDRESS
  bool hasAddress = false;
  bool finiteLifetime = false;  // IFA_CACHEINFO gives a valid lifetime short of forever
};

// Both check every length; a malformed message answers a status. Only IPv4 addresses have their
// attributes read.
Error ParseLinkMessage(const nlmsghdr& message, LinkFacts* facts);
Error ParseAddressMessage(const nlmsghdr& message, AddressFacts* facts);

bool IsLoopback(const LinkFacts& link);

}  // namespace korvel::linux_platform
