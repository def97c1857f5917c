#include "platform/linux/NetlinkReply.h"

#include <libmnl/libmnl.h>

#include <cstring>

#include "platform/linux/LinuxStatus.h"

namespace korvel {

namespace {

ReplyStep Failed(Status status) {
  return ReplyStep{ReplyState::kComplete, status};
}

// NLMSG_DONE may carry the dump's own error code.
ReplyStep DoneStep(const nlmsghdr& message) {
  int error = 0;
  if (mnl_nlmsg_get_payload_len(&message) >= sizeof error) {
    std::memcpy(&error, mnl_nlmsg_get_payload(&message), sizeof error);
  }
  return error < 0 ? Failed(ErrnoStatus(-error)) : ReplyStep{ReplyState::kComplete, kStatusOk};
}

// An error code of 0 is the acknowledgement of a request that succeeded.
ReplyStep ErrorStep(const nlmsghdr& message) {
  int error = 0;
  if (mnl_nlmsg_get_payload_len(&message) < sizeof error) {
    return Failed(MalformedMessage());
  }
  std::memcpy(&error, mnl_nlmsg_get_payload(&message), sizeof error);
  if (error == 0) {
    return ReplyStep{ReplyState::kComplete, kStatusOk};
  }
  return Failed(error < 0 ? ErrnoStatus(-error) : MalformedMessage());
}

}  // namespace

ReplyStep WalkReplyDatagram(const void* datagram, size_t length, uint32_t sequence, uint32_t portId,
                            const MessageVisitor& visit) {
  if (reinterpret_cast<uintptr_t>(datagram) % NLMSG_ALIGNTO != 0 || length > INT32_MAX) {
    return Failed(ErrnoStatus(EINVAL));
  }
  const auto* message = static_cast<const nlmsghdr*>(datagram);
  int left = static_cast<int>(length);
  while (left > 0) {
    if (!mnl_nlmsg_ok(message, left)) {
      return Failed(MalformedMessage());
    }
    if (message->nlmsg_seq != sequence || message->nlmsg_pid != portId) {
      return Failed(ErrnoStatus(EPROTO));
    }
    if ((message->nlmsg_flags & NLM_F_DUMP_INTR) != 0) {
      return ReplyStep{ReplyState::kInterrupted, kStatusOk};
    }
    switch (message->nlmsg_type) {
      case NLMSG_DONE:
        return DoneStep(*message);
      case NLMSG_ERROR:
        return ErrorStep(*message);
      case NLMSG_OVERRUN:
        return Failed(ErrnoStatus(ENOBUFS));
      case NLMSG_NOOP:
        break;
      default:
        if (Status status = visit(*message); status != kStatusOk) {
          return Failed(status);
        }
    }
    message = mnl_nlmsg_next(message, &left);
  }
  return ReplyStep{};
}

}  // namespace korvel
