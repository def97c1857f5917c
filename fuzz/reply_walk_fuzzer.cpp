// One received datagram through the reply walk, each data message to the parser of its type,
// and the adapter records put together from whatever links and addresses parsed. A message that
// does not parse does not end the walk here, so that the messages behind it are parsed too.
#include <linux/rtnetlink.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzDatagram.h"
#include "platform/linux/AdapterQuery.h"
#include "platform/linux/LinkMessage.h"
#include "platform/linux/RouteMessage.h"

using namespace korvel;
using namespace korvel::linux_platform;

namespace {

struct Parsed {
  std::vector<LinkFacts> links;
  std::vector<AddressFacts> addresses;
  FirstGateways gateways;
  std::vector<RouteHop> hopScratch;

  void Route(const nlmsghdr& message) {
    RouteFacts facts;
    if (ParseRouteMessage(message, hopScratch, &facts) == kOk && IsListedIpv4Route(facts) &&
        facts.prefixLength == 0) {
      for (const RouteHop& hop : facts.hops) {
        gateways.emplace(hop.ifIndex, hop.gateway);
      }
    }
  }

  void Link(const nlmsghdr& message) {
    LinkFacts link;
    if (ParseLinkMessage(message, &link) == kOk) {
      links.push_back(std::move(link));
    }
  }

  void Address(const nlmsghdr& message) {
    AddressFacts address;
    if (ParseAddressMessage(message, &address) == kOk) {
      addresses.push_back(address);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Parsed parsed;
  fuzz::WalkDatagram(data, size, [&](const nlmsghdr& message) {
    switch (message.nlmsg_type) {
      case RTM_NEWROUTE:
        parsed.Route(message);
        break;
      case RTM_NEWLINK:
        parsed.Link(message);
        break;
      case RTM_NEWADDR:
        parsed.Address(message);
        break;
      default:
        break;
    }
    return kOk;
  });
  AssembleAdapters(parsed.links, parsed.addresses, parsed.gateways, [](const LinkFacts& link) {
    return link.index % 2 == 0;  // both kinds of Ethernet link, without asking sysfs
  });
  return 0;
}
