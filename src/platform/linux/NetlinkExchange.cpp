/*
 * Runs each netlink request on a short-lived socket of its own. RunExchange sends the request and
 * walks datagrams until the reply completes, fails or is interrupted; Exchange and Dump then
 * decide what an interruption means. Callers share only the sequence counter.
 */
#include "platform/linux/NetlinkExchange.h"

#include <atomic>
#include <ctime>
#include <vector>

#include "platform/linux/LinuxError.h"
#include "platform/linux/NetlinkSocket.h"

namespace korvel::linux_platform {

namespace {

// Twice the largest datagram the kernel builds for a dump (32 KiB), so none is ever truncated.
constexpr size_t kReceiveBufferBytes = 64 * 1024;

// Relaxed ordering is enough because callers need distinct numbers and nothing else is published
// through the counter.
uint32_t NextSequence() {
  static std::atomic<uint32_t> next{static_cast<uint32_t>(std::time(nullptr))};
  return next.fetch_add(1, std::memory_order_relaxed);
}

ReplyStep RunExchange(NetlinkRequest& request, const MessageVisitor& visit) {
  nlmsghdr* message = request.Complete();
  if (message == nullptr) {
    return ReplyStep{ReplyState::kComplete, EMSGSIZE};
  }
  // Local to the run, so returning early, as on an interrupted dump, also discards the datagrams
  // not yet read.
  NetlinkSocket socket;
  if (Error status = socket.Open(); status != kOk) {
    return ReplyStep{ReplyState::kComplete, status};
  }
  // Set on every run, so a repeated dump does not reuse the number of the interrupted one.
  message->nlmsg_seq = NextSequence();
  message->nlmsg_pid = 0;
  if (Error status = socket.Send(*message); status != kOk) {
    return ReplyStep{ReplyState::kComplete, status};
  }
  // 32-bit elements give the 4-byte alignment that WalkReplyDatagram insists on.
  std::vector<uint32_t> buffer(kReceiveBufferBytes / sizeof(uint32_t));
  for (;;) {
    size_t length = 0;
    if (Error status = socket.Receive(buffer, &length); status != kOk) {
      return ReplyStep{ReplyState::kComplete, status};
    }
    ReplyStep step =
        WalkReplyDatagram(buffer.data(), length, message->nlmsg_seq, socket.PortId(), visit);
    if (step.status != kOk || step.state != ReplyState::kExpectMore) {
      return step;
    }
  }
}

}  // namespace

Error Exchange(NetlinkRequest& request, const MessageVisitor& visit) {
  ReplyStep step = RunExchange(request, visit);
  if (step.status == kOk && step.state == ReplyState::kInterrupted) {
    return EINTR;
  }
  return step.status;
}

Error Command(NetlinkRequest& request) {
  return Exchange(request, [](const nlmsghdr&) { return kOk; });
}

Error Dump(NetlinkRequest& request, const MessageVisitor& visit,
           const std::function<void()>& restart) {
  // With kDumpAttempts at 3, restart() runs after the first and second interruption; the third
  // answers EINTR without it, so what the last run gathered is still with the caller and has to be
  // dropped there.
  for (int attempt = 1;; ++attempt) {
    ReplyStep step = RunExchange(request, visit);
    if (step.status != kOk || step.state != ReplyState::kInterrupted) {
      return step.status;
    }
    if (attempt == kDumpAttempts) {
      return EINTR;
    }
    restart();
  }
}

}  // namespace korvel::linux_platform
