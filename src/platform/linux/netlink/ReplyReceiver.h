#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkTransport.h"

namespace korvel::linux_platform {

// Receives the datagrams of one reply on a thread of its own while the caller walks those that
// have arrived. The kernel builds a dump's datagrams inside the receiving call, so for a large
// table its work and the caller's reading of the messages overlap on two cores instead of
// taking turns. The receiver tells the end of the reply by the same walk the caller makes, so it
// never waits for a datagram that will not come.
class ReplyReceiver {
 public:
  // One received datagram, or the receive failure that ended the reply.
  struct Datagram {
    std::vector<uint32_t> words;
    size_t length = 0;
    Error error = kOk;
  };

  ReplyReceiver(NetlinkTransport& transport, uint32_t sequence, uint32_t portId);
  ~ReplyReceiver();  // stops the thread and waits for it
  ReplyReceiver(const ReplyReceiver&) = delete;
  ReplyReceiver& operator=(const ReplyReceiver&) = delete;

  // The next datagram in the order received; waits for it.
  Datagram Next();

  // Hands a walked datagram's buffer back for the next receive.
  void GiveBack(std::vector<uint32_t> words);

  // Ends the thread before the reply's end; the transport is the caller's again on return.
  void Stop();

 private:
  void ReceiveReply();
  Error ReceiveDatagrams();
  bool TakeBuffer(std::vector<uint32_t>& words);
  void Deliver(Datagram datagram);

  NetlinkTransport& transport_;
  const uint32_t sequence_;
  const uint32_t portId_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Datagram> received_;
  std::vector<std::vector<uint32_t>> spare_;
  size_t buffersMade_ = 0;
  bool stopping_ = false;
  bool finished_ = false;
  Error endedWith_ = kOk;
  std::thread thread_;
};

}  // namespace korvel::linux_platform
