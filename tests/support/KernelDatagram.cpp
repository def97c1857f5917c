/*
 * Drives the netlink readers over one datagram held in memory. ReadKernelDatagram hands
 * WalkReplyDatagram a callback to ReadMessage, which picks a parser by message type and adds what
 * it finds to the contents; listed multipath routes also go through Rebuild. One hops vector
 * serves every route message of the datagram.
 */
#include "support/KernelDatagram.h"

#include <linux/rtnetlink.h>

#include <cstring>
#include <optional>

#include "platform/linux/netlink/NetlinkReply.h"
#include "platform/linux/route/RouteMessage.h"
#include "platform/linux/route/RouteRebuild.h"

namespace korvel::linux_platform {

namespace {

// A multipath route rebuilt whole, and once without each of its hops, as hop removal does.
void Rebuild(const nlmsghdr& message, const RouteFacts& facts, KernelDatagramContents& contents) {
  if (!facts.multipath) {
    return;
  }
  constexpr uint16_t kFlags = NLM_F_REQUEST | NLM_F_ACK;
  std::optional<NetlinkRequest> request;
  // The last pass, with skip equal to the hop count, leaves skipHop empty and rebuilds the whole
  // route: two hops make three passes, so rebuiltRoutes grows by up to 3.
  for (size_t skip = 0; skip <= facts.hops.size(); ++skip) {
    std::optional<size_t> skipHop;
    if (skip < facts.hops.size()) {
      skipHop = skip;
    }
    if (RebuildMultipathRoute(message, RTM_NEWROUTE, kFlags, skipHop, request) == kOk &&
        request->Complete() != nullptr) {
      ++contents.rebuiltRoutes;
    }
  }
}

Error ReadMessage(const nlmsghdr& message, std::vector<RouteHop>& hops,
                  KernelDatagramContents& contents) {
  switch (message.nlmsg_type) {
    case RTM_NEWROUTE: {
      RouteFacts facts;
      if (Error error = ParseRouteMessage(message, hops, &facts); error != kOk) {
        return error;
      }
      // A route that parses but is not listed adds no rows and is still no error.
      if (IsListedIpv4Route(facts)) {
        AppendForwardRows(facts, contents.rows);
        Rebuild(message, facts, contents);
      }
      return kOk;
    }
    case RTM_NEWLINK: {
      LinkFacts link;
      Error error = ParseLinkMessage(message, &link);
      if (error == kOk) {
        contents.links.push_back(std::move(link));
      }
      return error;
    }
    case RTM_NEWADDR: {
      AddressFacts address;
      Error error = ParseAddressMessage(message, &address);
      if (error == kOk) {
        contents.addresses.push_back(address);
      }
      return error;
    }
    default:
      return kOk;
  }
}

}  // namespace

Error ReadKernelDatagram(const uint8_t* data, size_t size, KernelDatagramContents* contents) {
  *contents = KernelDatagramContents{};
  // Rounds up to whole words, since nlmsghdr needs a 4-byte alignment that data may lack: 17 bytes
  // take 5 words, the rest zero. The walk still gets the true size.
  std::vector<uint32_t> aligned((size + sizeof(uint32_t) - 1) / sizeof(uint32_t));
  if (size > 0) {
    std::memcpy(aligned.data(), data, size);
  }
  uint32_t sequence = 0;
  uint32_t portId = 0;
  // Less than one header leaves sequence and port at 0.
  if (size >= sizeof(nlmsghdr)) {
    const auto* first = reinterpret_cast<const nlmsghdr*>(aligned.data());
    sequence = first->nlmsg_seq;
    portId = first->nlmsg_pid;
  }
  std::vector<RouteHop> hops;
  ReplyProgress progress;
  WalkReplyDatagram(
      aligned.data(), size, sequence, portId,
      [&](const nlmsghdr& message) { return ReadMessage(message, hops, *contents); }, progress);
  return progress.error;
}

}  // namespace korvel::linux_platform
