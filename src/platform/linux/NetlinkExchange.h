#pragma once

#include <functional>

#include "platform/linux/NetlinkReply.h"
#include "platform/linux/NetlinkRequest.h"

namespace korvel::linux_platform {

// How often a dump that the kernel flags as interrupted (the table changed under it) is started
// again before the read gives up.
constexpr int kDumpAttempts = 3;

// Sends request on a socket of its own and hands every data message of the reply to visit, until
// the kernel ends the reply with NLMSG_DONE or an acknowledgement. An interrupted dump answers
// EINTR.
Error Exchange(NetlinkRequest& request, const MessageVisitor& visit);

// A request that only wants its acknowledgement.
Error Command(NetlinkRequest& request);

// A dump request. When the kernel flags the dump as interrupted, restart() is called so the
// caller can drop what it gathered, and the dump runs again, at most kDumpAttempts times in all.
Error Dump(NetlinkRequest& request, const MessageVisitor& visit,
           const std::function<void()>& restart);

}  // namespace korvel::linux_platform
