#include "platform/linux/NetlinkExchange.h"

#include <atomic>
#include <ctime>
#include <vector>

#include "platform/linux/LinuxStatus.h"
#include "platform/linux/NetlinkSocket.h"

namespace korvel {

namespace {

// Twice the largest datagram the kernel builds for a dump (32 KiB), so none is ever truncated.
constexpr size_t kReceiveBufferBytes = 64 * 1024;

uint32_t NextSequence() {
  static std::atomic<uint32_t> next{static_cast<uint32_t>(std::time(nullptr))};
  return next.fetch_add(1, std::memory_order_relaxed);
}

ReplyStep RunExchange(NetlinkRequest& request, const MessageVisitor& visit) {
  nlmsghdr* message = request.Complete();
  if (message == nullptr) {
    return ReplyStep{ReplyState::kComplete, ErrnoStatus(EMSGSIZE)};
  }
  NetlinkSocket socket;
  if (Status status = socket.Open(); status != kStatusOk) {
    return ReplyStep{ReplyState::kComplete, status};
  }
  message->nlmsg_seq = NextSequence();
  message->nlmsg_pid = 0;
  if (Status status = socket.Send(*message); status != kStatusOk) {
    return ReplyStep{ReplyState::kComplete, status};
  }
  std::vector<uint32_t> buffer(kReceiveBufferBytes / sizeof(uint32_t));
  for (;;) {
    size_t length = 0;
    if (Status status = socket.Receive(buffer, &length); status != kStatusOk) {
      return ReplyStep{ReplyState::kComplete, status};
    }
    ReplyStep step =
        WalkReplyDatagram(buffer.data(), length, message->nlmsg_seq, socket.PortId(), visit);
    if (step.status != kStatusOk || step.state != ReplyState::kExpectMore) {
      return step;
    }
  }
}

}  // namespace

Status Exchange(NetlinkRequest& request, const MessageVisitor& visit) {
  ReplyStep step = RunExchange(request, visit);
  if (step.status == kStatusOk && step.state == ReplyState::kInterrupted) {
    return ErrnoStatus(EINTR);
  }
  return step.status;
}

Status Command(NetlinkRequest& request) {
  return Exchange(request, [](const nlmsghdr&) { return kStatusOk; });
}

Status Dump(NetlinkRequest& request, const MessageVisitor& visit,
            const std::function<void()>& restart) {
  for (int attempt = 1;; ++attempt) {
    ReplyStep step = RunExchange(request, visit);
    if (step.status != kStatusOk || step.state != ReplyState::kInterrupted) {
      return step.status;
    }
    if (attempt == kDumpAttempts) {
      return ErrnoStatus(EINTR);
    }
    restart();
  }
}

}  // namespace korvel
