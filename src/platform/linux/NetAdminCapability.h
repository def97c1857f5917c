#pragma once

namespace korvel::linux_platform {

// Whether the calling thread's effective capability set holds CAP_NET_ADMIN, as capget(2)
// reports it; false when the kernel does not answer.
bool HasNetAdminCapability();

}  // namespace korvel::linux_platform
