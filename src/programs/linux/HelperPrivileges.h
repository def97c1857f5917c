#pragma once

#include "platform/linux/LinuxError.h"

namespace korvel::route_helper {

// Narrows what the running helper may do to what changing routes needs, for good: of all the
// capabilities root has it keeps CAP_NET_ADMIN alone (effective and permitted; none inheritable,
// none ambient, the bounding set emptied of the rest), sets no_new_privs, and installs a seccomp
// filter that lets only the system calls the helper makes through (see HelperPrivileges.cpp);
// any other call fails with EPERM. Called once its kernel socket is open and before it reads a
// single request. An error leaves the helper unfit to serve: it must end.
linux_platform::Error KeepOnlyTheRightToChangeRoutes();

}  // namespace korvel::route_helper
