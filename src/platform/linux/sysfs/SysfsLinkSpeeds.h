#pragma once

#include <filesystem>
#include <functional>

#include "platform/linux/LinuxError.h"

namespace korvel::linux_platform {

// One bandwidth instance per link that sysfsNet (normally /sys/class/net) lists, lo excepted,
// in interface-index order, so that they come in the order the adapter query lists the links.
// The name follows the adapter description: the link's alias when it has a non-empty one, else
// its name. The bandwidth is the speed file (Mb/s) in bits per second when that reads as a
// non-negative number whose bit rate fits a signed 32-bit value; otherwise it is absent. (A link
// that is down answers the speed read with an error; a 10 Gb/s link is beyond 32 bits.)
// A directory that cannot be read gives nothing; an entry whose index cannot be read (a file such
// as bonding_masters, or a link that went away) is passed over.
void EnumerateSysfsLinkSpeeds(const std::filesystem::path& sysfsNet,
                              const std::function<void(const LinkSpeedInstance&)>& onInstance);

}  // namespace korvel::linux_platform
