/*
 * Sorts links into interface types: one function maps the hardware type to a number, the other
 * finds in sysfs the wireless answer that the first takes as an argument. That answer matters only
 * for ARPHRD_ETHER; for other hardware types it changes nothing.
 */
#include "platform/linux/link/LinkType.h"

#include <linux/if_arp.h>

#include <system_error>

#include "platform/linux/sysfs/SysfsFile.h"

namespace korvel::linux_platform {

namespace {

constexpr uint32_t kIfTypeOther = 1;
constexpr uint32_t kIfTypeEthernet = 6;
constexpr uint32_t kIfTypePpp = 23;
constexpr uint32_t kIfTypeWifi = 71;
constexpr uint32_t kIfTypeTunnel = 131;

}  // namespace

uint32_t IanaTypeOf(uint16_t hardwareType, bool wireless) {
  switch (hardwareType) {
    case ARPHRD_ETHER:
      return wireless ? kIfTypeWifi : kIfTypeEthernet;
    case ARPHRD_PPP:
      return kIfTypePpp;
    case ARPHRD_IEEE80211:
    case ARPHRD_IEEE80211_PRISM:
    case ARPHRD_IEEE80211_RADIOTAP:
      return kIfTypeWifi;
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case ARPHRD_IP6GRE:
    case ARPHRD_NONE:  // layer-3 tunnels without a link header: tun, WireGuard
      return kIfTypeTunnel;
    default:
      return kIfTypeOther;
  }
}

bool IsWirelessLink(const std::filesystem::path& sysfsNet, const std::string& name,
                    uint32_t index) {
  // The name becomes a single path component below sysfsNet. A slash or ".." could lead out of
  // that directory, and an empty name or "." would stay on the directory itself.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    return false;
  }
  std::filesystem::path link = sysfsNet / name;
  if (ReadSysfsText(link / "ifindex") != std::to_string(index)) {
    return false;
  }
  // With an error_code, exists does not throw; a lookup that fails counts as an absent entry.
  std::error_code error;
  return std::filesystem::exists(link / "wireless", error) ||
         std::filesystem::exists(link / "phy80211", error);
}

}  // namespace korvel::linux_platform
