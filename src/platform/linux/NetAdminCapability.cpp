#include "platform/linux/NetAdminCapability.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/RouteChangeRight.h"

namespace korvel::linux_platform {

// glibc has no capget wrapper of its own and libcap would be a dependency for one call.
bool HasNetAdminCapability() {
  __user_cap_header_struct header = {};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) {
    return false;
  }
  constexpr unsigned kBit = CAP_NET_ADMIN;
  static_assert(kBit / 32 < _LINUX_CAPABILITY_U32S_3);
  return ((data[kBit / 32].effective >> (kBit % 32)) & 1U) != 0;
}

}  // namespace korvel::linux_platform

namespace korvel {

bool ProcessMayChangeRoutes() {
  return linux_platform::HasNetAdminCapability();
}

}  // namespace korvel
