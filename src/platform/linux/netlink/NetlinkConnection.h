#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/linux/netlink/NetlinkReply.h"
#include "platform/linux/netlink/NetlinkRequest.h"
#include "platform/linux/netlink/NetlinkTransport.h"

namespace korvel::linux_platform {

// How often a dump that the kernel flags as interrupted (the table changed under it) is started
// again before the read gives up.
constexpr int kDumpAttempts = 3;

// One conversation with the kernel over one transport: numbers the requests and reads each
// reply to its end, so that the next request starts on a clean transport. Replies to earlier
// requests that are still waiting are skipped by their sequence number.
class NetlinkConnection {
 public:
  explicit NetlinkConnection(NetlinkTransport& transport);

  // Sends request and hands every data message of the reply to visit, until the kernel ends the
  // reply with NLMSG_DONE or an acknowledgement. An interrupted dump answers EINTR.
  Error Exchange(NetlinkRequest& request, const MessageVisitor& visit);

  // A request that only wants its acknowledgement.
  Error Command(NetlinkRequest& request);

  // A dump request. When the kernel flags the dump as interrupted, restart() is called so the
  // caller can drop what it gathered, and the dump runs again, at most kDumpAttempts times in all.
  Error Dump(NetlinkRequest& request, const MessageVisitor& visit,
             const std::function<void()>& restart);

 private:
  ReplyProgress Run(NetlinkRequest& request, const MessageVisitor& visit);
  ReplyProgress WalkAlongside(uint32_t portId, const MessageVisitor& visit);

  NetlinkTransport& transport_;
  uint32_t lastSequence_ = 0;
  std::vector<uint32_t> buffer_;
};

}  // namespace korvel::linux_platform
