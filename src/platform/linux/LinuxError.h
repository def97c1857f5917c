#pragma once

#include <cerrno>
#include <new>

#include "platform/IpHelper.h"

namespace korvel::linux_platform {

// Inside the Linux layer every outcome is 0 (success) or an errno value, whether the kernel gave
// it or the layer found the fault itself. LinuxIpHelper turns it into the platform's status once,
// at its boundary (StatusOf).
using Error = int;
constexpr Error kOk = 0;

// A kernel message whose lengths do not add up.
inline Error MalformedMessage() {
  return EBADMSG;
}

// errno after a failed system call; never 0, so a failure cannot pass as success.
inline Error LastError() {
  return errno > 0 ? errno : EIO;
}

// The platform status of an outcome: EINVAL and ENOENT are the interface's own invalid-parameter
// and not-found codes; any other errno e is kErrnoStatusBase + e.
Status StatusOf(Error error);

// Runs one platform service so that no exception leaves it: memory running out while the
// kernel's answer is gathered is reported as a failure like any other.
template <class Body>
Error WithoutExceptions(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  } catch (...) {
    return EFAULT;
  }
}

}  // namespace korvel::linux_platform
