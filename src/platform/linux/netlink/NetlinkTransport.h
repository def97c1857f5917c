#pragma once

#include <linux/netlink.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/linux/LinuxError.h"

namespace korvel::linux_platform {

// A receive buffer's size in words: twice the largest datagram the kernel builds for a dump
// (32 KiB), so none is ever truncated.
constexpr size_t kReceiveBufferWords = 64 * 1024 / sizeof(uint32_t);

// Where requests go and replies come from: the kernel's socket, or a script in tests.
class NetlinkTransport {
 public:
  virtual ~NetlinkTransport() = default;

  // Sends one request; *portId is the port the kernel's replies are addressed to.
  virtual Error Send(const nlmsghdr& message, uint32_t* portId) = 0;

  // Waits for the next datagram and puts it in buffer; *length is its size. A datagram that did
  // not fit is an error.
  virtual Error Receive(std::span<uint32_t> buffer, size_t* length) = 0;

  // Gives up the rest of the reply now being received, unread: the kernel builds a dump's
  // datagrams only as they are read, so dropping the socket ends the dump at once.
  virtual void AbandonReply() = 0;
};

}  // namespace korvel::linux_platform
