#include "platform/linux/netlink/NetlinkReply.h"

#include <libmnl/libmnl.h>

#include <climits>
#include <cstring>

#include "platform/linux/netlink/RecordWalk.h"

namespace korvel::linux_platform {

namespace {

// What the walk's visitor answers once the reply is complete: the rest of the datagram is not
// read. Never an errno.
constexpr Error kWalkEnds = -2;

void Fail(ReplyProgress& progress, Error error) {
  if (progress.error == kOk) {
    progress.error = error;
  }
}

void End(ReplyProgress& progress, Error error) {
  Fail(progress, error);
  progress.complete = true;
}

// The kernel sends a failure as a negative errno. INT_MIN has no positive counterpart in an int
// and is no errno, so it counts as a malformed message.
Error ErrorOfCode(int code) {
  return code == INT_MIN ? MalformedMessage() : -code;
}

// NLMSG_DONE may carry the dump's own error code.
void Done(const nlmsghdr& message, ReplyProgress& progress) {
  int code = 0;
  if (mnl_nlmsg_get_payload_len(&message) >= sizeof code) {
    std::memcpy(&code, mnl_nlmsg_get_payload(&message), sizeof code);
  }
  End(progress, code < 0 ? ErrorOfCode(code) : kOk);
}

// An error code of 0 is the acknowledgement of a request that succeeded.
void Acknowledged(const nlmsghdr& message, ReplyProgress& progress) {
  int code = 0;
  if (mnl_nlmsg_get_payload_len(&message) < sizeof code) {
    End(progress, MalformedMessage());
    return;
  }
  std::memcpy(&code, mnl_nlmsg_get_payload(&message), sizeof code);
  if (code == 0) {
    End(progress, kOk);
    return;
  }
  End(progress, code < 0 ? ErrorOfCode(code) : MalformedMessage());
}

void Handle(const nlmsghdr& message, const MessageVisitor& visit, ReplyProgress& progress) {
  if ((message.nlmsg_flags & NLM_F_DUMP_INTR) != 0) {
    progress.interrupted = true;
  }
  switch (message.nlmsg_type) {
    case NLMSG_DONE:
      Done(message, progress);
      return;
    case NLMSG_ERROR:
      Acknowledged(message, progress);
      return;
    case NLMSG_OVERRUN:
      End(progress, ENOBUFS);
      return;
    case NLMSG_NOOP:
      return;
    default:
      if (!progress.interrupted && progress.error == kOk) {
        Fail(progress, visit(message));
      }
  }
}

}  // namespace

void WalkReplyDatagram(const void* datagram, size_t length, uint32_t sequence, uint32_t portId,
                       const MessageVisitor& visit, ReplyProgress& progress) {
  if (reinterpret_cast<uintptr_t>(datagram) % NLMSG_ALIGNTO != 0) {
    End(progress, EINVAL);
    return;
  }
  if (progress.complete) {
    return;
  }
  Error walked = ForEachRecord<nlmsghdr, &nlmsghdr::nlmsg_len>(
      datagram, length, [&](const nlmsghdr& message) -> Error {
        if (message.nlmsg_pid != portId) {
          return EPROTO;
        }
        if (message.nlmsg_seq == sequence) {
          Handle(message, visit, progress);
        }
        return progress.complete ? kWalkEnds : kOk;
      });
  if (walked != kOk && walked != kWalkEnds) {
    End(progress, walked);
  }
}

}  // namespace korvel::linux_platform
