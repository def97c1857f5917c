#pragma once

#include <linux/netlink.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/linux/LinuxError.h"

struct mnl_socket;

namespace korvel::linux_platform {

// A NETLINK_ROUTE socket bound to its own port, closed with the object.
class NetlinkSocket {
 public:
  NetlinkSocket() = default;
  ~NetlinkSocket();
  NetlinkSocket(const NetlinkSocket&) = delete;
  NetlinkSocket& operator=(const NetlinkSocket&) = delete;

  // Opens and binds the socket and asks for strict checking of dump requests and extended
  // acknowledgements where the kernel offers them.
  Error Open();

  uint32_t PortId() const;

  Error Send(const nlmsghdr& message);

  // Waits for the next datagram from the kernel and puts it in buffer. A datagram that did not
  // fit is an error; datagrams that another process sent are dropped unread.
  Error Receive(std::span<uint32_t> buffer, size_t* length);

 private:
  mnl_socket* socket_ = nullptr;
};

}  // namespace korvel::linux_platform
