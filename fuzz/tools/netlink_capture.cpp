// Writes the kernel's raw replies to the dump requests that Korvel makes (routes, links,
// addresses) and to a nexthop-object dump, one file per received datagram, plus two error replies
// with extended acknowledgements: a route the kernel refuses and a dump request that strict
// checking refuses. With a table number, it also dumps the IPv4 routes of that table alone (as
// route-table-N). scripts/fuzz-corpus.sh runs it inside a namespace it has filled; the files are
// seeds for the fuzz targets, which take one datagram each.
#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/nexthop.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kReceiveBytes = 64 * 1024;

struct Request {
  nlmsghdr header;
  alignas(NLMSG_ALIGNTO) unsigned char payload[256];
};

class Capture {
 public:
  explicit Capture(std::filesystem::path directory) : directory_(std::move(directory)) {}

  bool Open() {
    fd_ = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    const int on = 1;
    return fd_ >= 0 && setsockopt(fd_, SOL_NETLINK, NETLINK_EXT_ACK, &on, sizeof on) == 0 &&
           setsockopt(fd_, SOL_NETLINK, NETLINK_GET_STRICT_CHK, &on, sizeof on) == 0;
  }

  ~Capture() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }

  // Sends the request and saves each datagram of the reply as NAME-<n>.bin until the reply ends.
  bool Run(const std::string& name, Request& request) {
    request.header.nlmsg_seq = ++sequence_;
    if (send(fd_, &request, request.header.nlmsg_len, 0) < 0) {
      std::perror("send");
      return false;
    }
    std::vector<uint32_t> buffer(kReceiveBytes / sizeof(uint32_t));
    for (int datagram = 1;; ++datagram) {
      ssize_t got = recv(fd_, buffer.data(), kReceiveBytes, MSG_TRUNC);
      if (got < 0 || static_cast<size_t>(got) > kReceiveBytes) {
        std::fprintf(stderr, "%s: receive failed or datagram too large\n", name.c_str());
        return false;
      }
      Save(name + "-" + std::to_string(datagram) + ".bin", buffer.data(), got);
      if (EndsReply(buffer.data(), static_cast<size_t>(got))) {
        return true;
      }
    }
  }

 private:
  void Save(const std::string& file, const void* bytes, ssize_t length) {
    std::ofstream out(directory_ / file, std::ios::binary);
    out.write(static_cast<const char*>(bytes), length);
  }

  static bool EndsReply(const void* bytes, size_t length) {
    const auto* at = static_cast<const char*>(bytes);
    for (size_t offset = 0; length - offset >= sizeof(nlmsghdr);) {
      nlmsghdr message;
      std::memcpy(&message, at + offset, sizeof message);
      if (message.nlmsg_type == NLMSG_DONE || message.nlmsg_type == NLMSG_ERROR ||
          (message.nlmsg_flags & NLM_F_MULTI) == 0) {
        return true;
      }
      if (message.nlmsg_len < sizeof message || message.nlmsg_len > length - offset) {
        return true;  // malformed: nothing more will make sense
      }
      offset += NLMSG_ALIGN(message.nlmsg_len);
      if (offset > length) {
        break;
      }
    }
    return false;
  }

  std::filesystem::path directory_;
  int fd_ = -1;
  uint32_t sequence_ = 0;
};

template <class Header>
Request Make(uint16_t type, uint16_t flags, const Header& header) {
  Request request{};
  request.header.nlmsg_type = type;
  request.header.nlmsg_flags = NLM_F_REQUEST | flags;
  request.header.nlmsg_len = NLMSG_LENGTH(sizeof(Header));
  std::memcpy(NLMSG_DATA(&request.header), &header, sizeof header);
  return request;
}

void PutU32(Request& request, uint16_t type, uint32_t value) {
  auto* attribute = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(&request) +
                                              NLMSG_ALIGN(request.header.nlmsg_len));
  attribute->rta_type = type;
  attribute->rta_len = RTA_LENGTH(sizeof value);
  std::memcpy(RTA_DATA(attribute), &value, sizeof value);
  request.header.nlmsg_len = NLMSG_ALIGN(request.header.nlmsg_len) + RTA_ALIGN(attribute->rta_len);
}

rtmsg RouteHeader(uint8_t family) {
  rtmsg header{};
  header.rtm_family = family;
  return header;
}

// A route with a prefix longer than an IPv4 address, which the kernel explains in its answer.
Request RefusedRoute() {
  rtmsg header = RouteHeader(AF_INET);
  header.rtm_dst_len = 33;
  header.rtm_table = RT_TABLE_MAIN;
  header.rtm_protocol = RTPROT_STATIC;
  header.rtm_scope = RT_SCOPE_UNIVERSE;
  header.rtm_type = RTN_UNICAST;
  Request request = Make(RTM_NEWROUTE, NLM_F_ACK | NLM_F_CREATE, header);
  PutU32(request, RTA_DST, htonl(0x0A630000));
  PutU32(request, RTA_PRIORITY, 10);
  return request;
}

// The IPv4 routes of one table: strict checking makes the kernel filter by it.
Request TableDump(uint32_t table) {
  rtmsg header = RouteHeader(AF_INET);
  Request request = Make(RTM_GETROUTE, NLM_F_DUMP, header);
  PutU32(request, RTA_TABLE, table);
  return request;
}

// Strict checking refuses a route dump that filters on a destination length.
Request RefusedDump() {
  rtmsg header = RouteHeader(AF_INET);
  header.rtm_dst_len = 5;
  return Make(RTM_GETROUTE, NLM_F_DUMP, header);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY [TABLE]\n", argv[0]);
    return 2;
  }
  Capture capture(argv[1]);
  if (!capture.Open()) {
    std::perror("netlink socket");
    return 1;
  }
  ifinfomsg link{};
  ifaddrmsg address{};
  nhmsg nexthop{};
  Request routesIpv4 = Make(RTM_GETROUTE, NLM_F_DUMP, RouteHeader(AF_INET));
  Request routesAll = Make(RTM_GETROUTE, NLM_F_DUMP, RouteHeader(AF_UNSPEC));
  Request links = Make(RTM_GETLINK, NLM_F_DUMP, link);
  Request addresses = Make(RTM_GETADDR, NLM_F_DUMP, address);
  Request nexthops = Make(RTM_GETNEXTHOP, NLM_F_DUMP, nexthop);
  Request refusedRoute = RefusedRoute();
  Request refusedDump = RefusedDump();
  bool ok = capture.Run("route-ipv4", routesIpv4) && capture.Run("route-all", routesAll) &&
            capture.Run("link", links) && capture.Run("address", addresses) &&
            capture.Run("nexthop", nexthops) && capture.Run("error-extack", refusedRoute) &&
            capture.Run("error-strict-dump", refusedDump);
  if (ok && argc == 3) {
    const unsigned long table = std::stoul(argv[2]);
    Request tableRoutes = TableDump(static_cast<uint32_t>(table));
    ok = capture.Run("route-table-" + std::to_string(table), tableRoutes);
  }
  return ok ? 0 : 1;
}
