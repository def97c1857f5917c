/*
 * Carries netlink requests one at a time over a single transport. Run numbers and sends a request,
 * then feeds datagrams to WalkReplyDatagram until the reply is complete; Exchange turns an
 * interrupted reply into EINTR, while Dump tries again. The receive buffer is kept between calls,
 * so a visitor must not start another request on the same connection: its reply would overwrite
 * the datagram being walked.
 */
#include "platform/linux/NetlinkConnection.h"

namespace korvel::linux_platform {

namespace {

// Twice the largest datagram the kernel builds for a dump (32 KiB), so none is ever truncated.
constexpr size_t kReceiveBufferBytes = 64 * 1024;

}  // namespace

NetlinkConnection::NetlinkConnection(NetlinkTransport& transport) : transport_(transport) {}

ReplyProgress NetlinkConnection::Run(NetlinkRequest& request, const MessageVisitor& visit) {
  ReplyProgress progress;
  nlmsghdr* message = request.Complete();
  if (message == nullptr) {
    progress.error = EMSGSIZE;
    return progress;
  }
  if (++lastSequence_ == 0) {
    lastSequence_ = 1;  // 0 is what the kernel's notifications carry
  }
  message->nlmsg_seq = lastSequence_;
  message->nlmsg_pid = 0;
  uint32_t portId = 0;
  if (Error error = transport_.Send(*message, &portId); error != kOk) {
    progress.error = error;
    return progress;
  }
  if (buffer_.empty()) {
    buffer_.resize(kReceiveBufferBytes / sizeof(uint32_t));
  }
  // Only complete ends the loop. An error recorded without it is kept while the remaining
  // datagrams are read.
  while (!progress.complete) {
    size_t length = 0;
    if (Error error = transport_.Receive(buffer_, &length); error != kOk) {
      // An error recorded earlier is the first cause and is not replaced by the failed receive.
      if (progress.error == kOk) {
        progress.error = error;
      }
      return progress;
    }
    WalkReplyDatagram(buffer_.data(), length, lastSequence_, portId, visit, progress);
    // The visitor needs no more: the rest of the reply is given up and the request counts as a
    // success.
    if (progress.error == kReplyHasEnough) {
      transport_.AbandonReply();
      progress.error = kOk;
      progress.complete = true;
    }
  }
  return progress;
}

Error NetlinkConnection::Exchange(NetlinkRequest& request, const MessageVisitor& visit) {
  ReplyProgress reply = Run(request, visit);
  if (reply.error == kOk && reply.interrupted) {
    return EINTR;
  }
  return reply.error;
}

Error NetlinkConnection::Command(NetlinkRequest& request) {
  return Exchange(request, [](const nlmsghdr&) { return kOk; });
}

Error NetlinkConnection::Dump(NetlinkRequest& request, const MessageVisitor& visit,
                              const std::function<void()>& restart) {
  for (int attempt = 1;; ++attempt) {
    ReplyProgress reply = Run(request, visit);
    if (reply.error != kOk || !reply.interrupted) {
      return reply.error;
    }
    if (attempt == kDumpAttempts) {
      return EINTR;
    }
    restart();
  }
}

}  // namespace korvel::linux_platform
