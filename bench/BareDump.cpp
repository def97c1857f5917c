/*
 * Opens a netlink route socket, sends one dump request and receives datagrams until the dump ends,
 * adding up route messages without parsing their contents. CountDatagram tells the receive loop
 * when to stop, and its failed flag separates a finished dump from a broken one. The socket lives
 * for a single call and is closed before the count is returned.
 */
#include "BareDump.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace korvel::bench {

namespace {

// The socket set up as Korvel's: a 4 MiB receive buffer and strict dump checking.
int OpenRouteSocket() {
  int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) {
    return -1;
  }
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  int receiveBytes = 4 << 20;
  int on = 1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    close(fd);
    return -1;
  }
  // Going past the system's receive buffer limit needs CAP_NET_ADMIN; without it, the plain option
  // gets at most what that limit allows.
  if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBytes, sizeof receiveBytes) != 0) {
    (void)setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBytes, sizeof receiveBytes);
  }
  (void)setsockopt(fd, SOL_NETLINK, NETLINK_GET_STRICT_CHK, &on, sizeof on);
  return fd;
}

bool SendDumpRequest(int fd) {
  struct {
    nlmsghdr header;
    rtmsg route;
  } request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = RTM_GETROUTE;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = 1;
  request.route.rtm_family = AF_INET;
  return send(fd, &request, sizeof request, 0) == static_cast<ssize_t>(sizeof request);
}

// Counts the route messages of one datagram; false once the dump has ended (or failed).
bool CountDatagram(const char* at, size_t length, long& routes, bool& failed) {
  size_t left = length;
  while (left >= sizeof(nlmsghdr)) {
    const auto* message = reinterpret_cast<const nlmsghdr*>(at);
    // A length of 0 would keep the walk in place forever, and one beyond the remaining bytes would
    // carry it off the datagram.
    if (message->nlmsg_len < sizeof(nlmsghdr) || message->nlmsg_len > left) {
      failed = true;
      return false;
    }
    if (message->nlmsg_type == NLMSG_DONE) {
      return false;
    }
    if (message->nlmsg_type == NLMSG_ERROR) {
      failed = true;
      return false;
    }
    routes += message->nlmsg_type == RTM_NEWROUTE;
    size_t step = NLMSG_ALIGN(message->nlmsg_len);
    // Alignment can push the step past the end: a last message of 61 bytes steps 64 with 61 left,
    // and subtracting would wrap the unsigned count.
    if (step >= left) {
      break;
    }
    at += step;
    left -= step;
  }
  return true;
}

}  // namespace

long BareRouteDump() {
  int fd = OpenRouteSocket();
  if (fd < 0 || !SendDumpRequest(fd)) {
    if (fd >= 0) {
      close(fd);
    }
    return -1;
  }
  // Elements of uint32_t give the buffer the 4-byte alignment that nlmsghdr needs.
  std::vector<uint32_t> buffer(64 * 1024 / sizeof(uint32_t));
  long routes = 0;
  bool failed = false;
  for (;;) {
    ssize_t received = recv(fd, buffer.data(), buffer.size() * sizeof(uint32_t), 0);
    if (received <= 0) {
      failed = true;
      break;
    }
    if (!CountDatagram(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(received),
                       routes, failed)) {
      break;
    }
  }
  close(fd);
  return failed ? -1 : routes;
}

}  // namespace korvel::bench
