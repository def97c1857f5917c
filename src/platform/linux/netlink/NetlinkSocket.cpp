#include "platform/linux/netlink/NetlinkSocket.h"

#include <libmnl/libmnl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

#include "platform/linux/LinuxError.h"

namespace korvel::linux_platform {

namespace {

// Large enough that a burst of replies never overflows the socket while we parse.
constexpr int kSocketReceiveBytes = 4 << 20;

// The kernel answers at once; a reply that stalls this long means something is badly wrong, and
// the dialog should get a failure rather than hang.
constexpr time_t kReceiveTimeoutSeconds = 30;

void SetOption(mnl_socket* socket, int level, int name, int value) {
  // Every option here is an improvement the kernel may not offer; the socket works without it.
  (void)setsockopt(mnl_socket_get_fd(socket), level, name, &value, sizeof value);
}

void Configure(mnl_socket* socket) {
  int fd = mnl_socket_get_fd(socket);
  if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &kSocketReceiveBytes,
                 sizeof kSocketReceiveBytes) != 0) {
    SetOption(socket, SOL_SOCKET, SO_RCVBUF, kSocketReceiveBytes);
  }
  timeval timeout{kReceiveTimeoutSeconds, 0};
  (void)setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  SetOption(socket, SOL_NETLINK, NETLINK_GET_STRICT_CHK, 1);
  SetOption(socket, SOL_NETLINK, NETLINK_EXT_ACK, 1);
  SetOption(socket, SOL_NETLINK, NETLINK_CAP_ACK, 1);
}

}  // namespace

NetlinkSocket::~NetlinkSocket() {
  Close();
}

void NetlinkSocket::Close() {
  if (socket_ != nullptr) {
    mnl_socket_close(socket_);
    socket_ = nullptr;
  }
}

Error NetlinkSocket::Open() {
  if (socket_ != nullptr) {
    return kOk;
  }
  socket_ = mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC);
  if (socket_ == nullptr) {
    return LastError();
  }
  if (mnl_socket_bind(socket_, 0, MNL_SOCKET_AUTOPID) < 0) {
    Error error = LastError();
    Close();
    return error;
  }
  Configure(socket_);
  return kOk;
}

Error NetlinkSocket::Send(const nlmsghdr& message, uint32_t* portId) {
  if (Error error = Open(); error != kOk) {
    return error;
  }
  *portId = mnl_socket_get_portid(socket_);
  ssize_t sent = mnl_socket_sendto(socket_, &message, message.nlmsg_len);
  if (sent < 0) {
    return LastError();
  }
  return static_cast<size_t>(sent) == message.nlmsg_len ? kOk : EMSGSIZE;
}

Error NetlinkSocket::Receive(std::span<uint32_t> buffer, size_t* length) {
  if (socket_ == nullptr) {
    return EBADF;
  }
  Error error = ReceiveOnce(buffer, length);
  if (error != kOk) {
    Close();
  }
  return error;
}

Error NetlinkSocket::ReceiveOnce(std::span<uint32_t> buffer, size_t* length) {
  for (;;) {
    sockaddr_nl sender{};
    iovec vector{buffer.data(), buffer.size_bytes()};
    msghdr header{};
    header.msg_name = &sender;
    header.msg_namelen = sizeof sender;
    header.msg_iov = &vector;
    header.msg_iovlen = 1;
    ssize_t received = recvmsg(mnl_socket_get_fd(socket_), &header, 0);
    if (received < 0) {
      if (errno == EINTR) {
        continue;
      }
      return LastError();
    }
    if (header.msg_namelen != sizeof sender || sender.nl_family != AF_NETLINK ||
        sender.nl_pid != 0) {
      continue;
    }
    if ((header.msg_flags & MSG_TRUNC) != 0) {
      return EMSGSIZE;
    }
    *length = static_cast<size_t>(received);
    return kOk;
  }
}

}  // namespace korvel::linux_platform
