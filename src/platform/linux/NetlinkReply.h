#pragma once

#include <linux/netlink.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/linux/LinuxError.h"

namespace korvel::linux_platform {

// Receives each data message of a reply (not the control messages). Anything but success ends the
// reply with that status.
using MessageVisitor = std::function<Error(const nlmsghdr&)>;

enum class ReplyState {
  kExpectMore,   // the reply goes on in the next datagram
  kComplete,     // NLMSG_DONE or the acknowledgement arrived
  kInterrupted,  // the table changed during the dump; what arrived is inconsistent
};

struct ReplyStep {
  ReplyState state = ReplyState::kExpectMore;
  Error status = kOk;  // not success: the reply failed, whatever state says
};

// Walks one datagram of the kernel's reply to the request numbered sequence from port portId,
// handing data messages to visit. Checks every message's length against the datagram, its
// sequence number and port, and turns NLMSG_ERROR into its errno, NLMSG_DONE and
// the acknowledgement into kComplete, and NLM_F_DUMP_INTR into kInterrupted. The datagram must
// start 4-byte aligned. Nothing in it is trusted: a malformed datagram gives a status.
ReplyStep WalkReplyDatagram(const void* datagram, size_t length, uint32_t sequence, uint32_t portId,
                            const MessageVisitor& visit);

}  // namespace korvel::linux_platform
