#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace korvel::linux_platform {

// The IANA interface type of a link: Ethernet 6, PPP 23, Wi-Fi 71, tunnel 131, else 1. Wi-Fi links
// mostly present themselves as Ethernet (ARPHRD_ETHER), so wireless says which of them are.
uint32_t IanaTypeOf(uint16_t hardwareType, bool wireless);

// Is the link named name, with index index, a wireless one? sysfs marks those with a "wireless"
// or "phy80211" entry. sysfs shows the links of the network namespace it was mounted in, which
// need not be ours, so the entry counts only when its ifindex is the link's.
bool IsWirelessLink(const std::filesystem::path& sysfsNet, const std::string& name, uint32_t index);

}  // namespace korvel::linux_platform
