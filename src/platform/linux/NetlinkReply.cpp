#include "platform/linux/NetlinkReply.h"

#include <libmnl/libmnl.h>

#include <climits>
#include <cstring>

#include "platform/linux/LinuxError.h"

namespace korvel::linux_platform {

namespace {

// The kernel sends a failure as a negative errno. INT_MIN has no positive counterpart in an int
// and is no errno, so it counts as a malformed message.
Error ErrorOfCode(int code) {
  return code == INT_MIN ? MalformedMessage() : -code;
}

ReplyStep Failed(Error status) {
  return ReplyStep{ReplyState::kComplete, status};
}

// NLMSG_DONE may carry the dump's own error code.
ReplyStep DoneStep(const nlmsghdr& message) {
  int error = 0;
  if (mnl_nlmsg_get_payload_len(&message) >= sizeof error) {
    std::memcpy(&error, mnl_nlmsg_get_payload(&message), sizeof error);
  }
  return error < 0 ? Failed(ErrorOfCode(error)) : ReplyStep{ReplyState::kComplete, kOk};
}

// An error code of 0 is the acknowledgement of a request that succeeded.
ReplyStep ErrorStep(const nlmsghdr& message) {
  int error = 0;
  if (mnl_nlmsg_get_payload_len(&message) < sizeof error) {
    return Failed(MalformedMessage());
  }
  std::memcpy(&error, mnl_nlmsg_get_payload(&message), sizeof error);
  if (error == 0) {
    return ReplyStep{ReplyState::kComplete, kOk};
  }
  return Failed(error < 0 ? ErrorOfCode(error) : MalformedMessage());
}

}  // namespace

ReplyStep WalkReplyDatagram(const void* datagram, size_t length, uint32_t sequence, uint32_t portId,
                            const MessageVisitor& visit) {
  if (reinterpret_cast<uintptr_t>(datagram) % NLMSG_ALIGNTO != 0 || length > INT32_MAX) {
    return Failed(EINVAL);
  }
  const auto* message = static_cast<const nlmsghdr*>(datagram);
  int left = static_cast<int>(length);
  while (left > 0) {
    if (!mnl_nlmsg_ok(message, left)) {
      return Failed(MalformedMessage());
    }
    if (message->nlmsg_seq != sequence || message->nlmsg_pid != portId) {
      return Failed(EPROTO);
    }
    if ((message->nlmsg_flags & NLM_F_DUMP_INTR) != 0) {
      return ReplyStep{ReplyState::kInterrupted, kOk};
    }
    switch (message->nlmsg_type) {
      case NLMSG_DONE:
        return DoneStep(*message);
      case NLMSG_ERROR:
        return ErrorStep(*message);
      case NLMSG_OVERRUN:
        return Failed(ENOBUFS);
      case NLMSG_NOOP:
        break;
      default:
        if (Error status = visit(*message); status != kOk) {
          return Failed(status);
        }
    }
    message = mnl_nlmsg_next(message, &left);
  }
  return ReplyStep{};
}

}  // namespace korvel::linux_platform
