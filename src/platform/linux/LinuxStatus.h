#pragma once

#include <cerrno>
#include <new>

#include "platform/IpHelper.h"

namespace korvel {

inline Status ErrnoStatus(int error) {
  return kErrnoStatusBase + static_cast<Status>(error);
}

// A kernel message whose lengths do not add up.
inline Status MalformedMessage() {
  return ErrnoStatus(EBADMSG);
}

// Runs one platform service so that no exception leaves it: memory running out while the
// kernel's answer is gathered is reported as a status like any other failure.
template <class Body>
Status WithoutExceptions(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return ErrnoStatus(ENOMEM);
  } catch (...) {
    return ErrnoStatus(EFAULT);
  }
}

}  // namespace korvel
