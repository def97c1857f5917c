#pragma once

#include <linux/netlink.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/linux/LinuxError.h"

namespace korvel::linux_platform {

// Receives each data message of a reply (not the control messages). Anything but success ends
// the visits; the reply is still read to its end.
using MessageVisitor = std::function<Error(const nlmsghdr&)>;

// What a visitor answers when it has all it wants: the reply ends there, as a success, and the
// rest of it is never read.
constexpr Error kReplyHasEnough = -1;

// How far the reply to one request has come, over all its datagrams.
struct ReplyProgress {
  bool complete = false;     // NLMSG_DONE or the acknowledgement arrived, or the reply broke
  bool interrupted = false;  // NLM_F_DUMP_INTR: the table changed during the dump
  Error error = kOk;         // the first failure; no data message is visited after it
};

// Walks one datagram of the kernel's reply to the request numbered sequence, sent from port
// portId, handing data messages to visit until the reply is interrupted or has failed. Each
// message's length is checked, as an unsigned number, against what is left of the datagram
// before anything else is read. A message with another sequence number is the rest of an earlier
// reply and is skipped; one for another port is a protocol error (EPROTO). NLMSG_ERROR gives its
// errno, NLMSG_DONE and the acknowledgement complete the reply, NLM_F_DUMP_INTR marks it
// interrupted. The datagram must start 4-byte aligned. Nothing in it is trusted: a malformed
// datagram ends the reply with EBADMSG.
void WalkReplyDatagram(const void* datagram, size_t length, uint32_t sequence, uint32_t portId,
                       const MessageVisitor& visit, ReplyProgress& progress);

}  // namespace korvel::linux_platform
