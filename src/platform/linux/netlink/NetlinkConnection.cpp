/*
 * Sends numbered requests and walks each reply, datagram by datagram, until it is complete.
 * Exchange, Command and Dump all go through Run, which receives plain replies on the calling
 * thread and leaves dumps to WalkAlongside. One ReplyProgress spans the datagrams of a reply; from
 * it Exchange turns an interruption into EINTR, while Dump tries again. The sequence number and
 * buffer are kept between calls without a lock, so calls must not overlap.
 */
#include "platform/linux/netlink/NetlinkConnection.h"

#include "platform/linux/netlink/ReplyReceiver.h"

namespace korvel::linux_platform {

namespace {

// A visitor that had all it wanted ends the reply as a success; the caller drops the rest.
bool TakeEnough(ReplyProgress& progress) {
  // Other errors leave complete unset, so the loops read on to the reply's end.
  if (progress.error != kReplyHasEnough) {
    return false;
  }
  progress.error = kOk;
  progress.complete = true;
  return true;
}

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
  // A repeated dump passes here again and gets a new number, so leftovers of the interrupted
  // attempt no longer match.
  message->nlmsg_seq = lastSequence_;
  message->nlmsg_pid = 0;
  uint32_t portId = 0;
  if (Error error = transport_.Send(*message, &portId); error != kOk) {
    progress.error = error;
    return progress;
  }
  // NLM_F_DUMP is two bits, so the whole mask is compared; one bit alone is not a dump.
  if ((message->nlmsg_flags & NLM_F_DUMP) == NLM_F_DUMP) {
    return WalkAlongside(portId, visit);
  }
  if (buffer_.empty()) {
    buffer_.resize(kReceiveBufferWords);
  }
  while (!progress.complete) {
    size_t length = 0;
    if (Error error = transport_.Receive(buffer_, &length); error != kOk) {
      // A visitor's earlier failure outranks the receive error that follows it.
      if (progress.error == kOk) {
        progress.error = error;
      }
      return progress;
    }
    WalkReplyDatagram(buffer_.data(), length, lastSequence_, portId, visit, progress);
    if (TakeEnough(progress)) {
      transport_.AbandonReply();
    }
  }
  return progress;
}

// A dump's datagrams are received on a second thread while this one walks them.
ReplyProgress NetlinkConnection::WalkAlongside(uint32_t portId, const MessageVisitor& visit) {
  ReplyProgress progress;
  ReplyReceiver receiver(transport_, lastSequence_, portId);
  while (!progress.complete) {
    ReplyReceiver::Datagram datagram = receiver.Next();
    if (datagram.error != kOk) {
      if (progress.error == kOk) {
        progress.error = datagram.error;
      }
      return progress;
    }
    WalkReplyDatagram(datagram.words.data(), datagram.length, lastSequence_, portId, visit,
                      progress);
    // Returned only after the walk, which reads from these words. The receiver makes a limited
    // number of buffers and would wait forever if none came back.
    receiver.GiveBack(std::move(datagram.words));
    if (TakeEnough(progress)) {
      // Stop joins the receiving thread first, so the transport is not abandoned while that thread
      // is still using it.
      receiver.Stop();
      transport_.AbandonReply();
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
    // With 3 attempts, restart runs at most twice; after the third interruption the caller still
    // holds what that attempt gathered.
    if (attempt == kDumpAttempts) {
      return EINTR;
    }
    restart();
  }
}

}  // namespace korvel::linux_platform
