#pragma once

#include <linux/netlink.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/linux/netlink/NetlinkTransport.h"

struct mnl_socket;

namespace korvel::linux_platform {

// A NETLINK_ROUTE socket bound to its own port, closed with the object. It opens when first
// used; after a failed receive it closes, so that the next request starts on a fresh socket
// rather than behind the unread rest of a reply.
class NetlinkSocket : public NetlinkTransport {
 public:
  NetlinkSocket() = default;
  ~NetlinkSocket();
  NetlinkSocket(const NetlinkSocket&) = delete;
  NetlinkSocket& operator=(const NetlinkSocket&) = delete;

  // Opens and binds the socket and asks for strict checking of dump requests and extended
  // acknowledgements where the kernel offers them.
  Error Open();

  Error Send(const nlmsghdr& message, uint32_t* portId) override;

  // Datagrams that another process sent are dropped unread.
  Error Receive(std::span<uint32_t> buffer, size_t* length) override;

  // Closes the socket; the next request opens a fresh one.
  void AbandonReply() override { Close(); }

 private:
  void Close();
  Error ReceiveOnce(std::span<uint32_t> buffer, size_t* length);

  mnl_socket* socket_ = nullptr;
};

}  // namespace korvel::linux_platform
