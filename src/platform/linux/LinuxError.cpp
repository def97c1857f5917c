/*
 * Translates errno outcomes at the Linux layer's boundary.
 */
#include "platform/linux/LinuxError.h"

namespace korvel::linux_platform {

Status StatusOf(Error error) {
  switch (error) {
    case kOk:
      return kStatusOk;
    case EINVAL:
      return kErrorInvalidParameter;
    case ENOENT:
      return kErrorNotFound;
    default:
      // EPERM (1) becomes 0x20000001; a negative value is reported as EIO.
      return kErrnoStatusBase + static_cast<Status>(error > 0 ? error : EIO);
  }
}

}  // namespace korvel::linux_platform
