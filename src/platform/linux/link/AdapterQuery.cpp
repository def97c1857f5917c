/*
 * Builds adapter records from three kernel dumps made over one connection: links, IPv4 addresses
 * and the routes of the main table. QueryAdapters runs them in turn and stops at the first
 * failure, then AssembleAdapters joins the results by interface index. Each dump also hands over a
 * callback that empties its container, so results gathered before that call do not mix with those
 * that follow.
 */
#include "platform/linux/link/AdapterQuery.h"

#include <arpa/inet.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>

#include "platform/linux/link/LinkType.h"
#include "platform/linux/netlink/NetlinkConnection.h"
#include "platform/linux/route/RouteDump.h"
#include "platform/linux/route/RouteRowMapping.h"

namespace korvel::linux_platform {

namespace {

std::string Dotted(uint32_t address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

AdapterRecord AdapterOf(const LinkFacts& link, bool wireless) {
  AdapterRecord adapter;
  adapter.name = link.name;
  // A link without an alias shows its name in both fields.
  adapter.description = link.alias.empty() ? link.name : link.alias;
  adapter.index = link.index;
  adapter.type = IanaTypeOf(link.hardwareType, wireless);
  adapter.hardwareAddress = link.address;
  return adapter;
}

void AddAddresses(AdapterRecord& adapter, const std::vector<AddressFacts>& addresses) {
  for (const AddressFacts& address : addresses) {
    // Every link scans the full address list, so the order of the addresses is kept within each
    // adapter.
    if (address.index != adapter.index || !address.hasAddress) {
      continue;
    }
    adapter.addresses.emplace_back(Dotted(address.address),
                                   Dotted(MaskFromPrefixLength(address.prefixLength)));
    // A limited lifetime is taken as the sign of a leased address. One such address marks the
    // whole adapter, even if its others are permanent.
    if (address.finiteLifetime) {
      adapter.dhcpEnabled = 1;
    }
  }
  if (adapter.addresses.empty()) {
    adapter.addresses.emplace_back("0.0.0.0", "0.0.0.0");
  }
}

Error DumpLinks(NetlinkConnection& connection, std::vector<LinkFacts>& links) {
  NetlinkRequest request(RTM_GETLINK, NLM_F_REQUEST | NLM_F_DUMP);
  request.PutHeader<ifinfomsg>()->ifi_family = AF_UNSPEC;
  LinkFacts link;
  auto visit = [&](const nlmsghdr& message) -> Error {
    if (message.nlmsg_type != RTM_NEWLINK) {
      return kOk;
    }
    if (Error status = ParseLinkMessage(message, &link); status != kOk) {
      return status;
    }
    // Moving from the shared link is harmless, as ParseLinkMessage resets it before filling it
    // again.
    links.push_back(std::move(link));
    return kOk;
  };
  return connection.Dump(request, visit, [&] { links.clear(); });
}

Error DumpAddresses(NetlinkConnection& connection, std::vector<AddressFacts>& addresses) {
  NetlinkRequest request(RTM_GETADDR, NLM_F_REQUEST | NLM_F_DUMP);
  request.PutHeader<ifaddrmsg>()->ifa_family = AF_INET;
  AddressFacts address;
  auto visit = [&](const nlmsghdr& message) -> Error {
    if (message.nlmsg_type != RTM_NEWADDR) {
      return kOk;
    }
    if (Error status = ParseAddressMessage(message, &address); status != kOk) {
      return status;
    }
    // For other families the parser returns success with only the header fields set, so they have
    // to be dropped here.
    if (address.family == AF_INET) {
      addresses.push_back(address);
    }
    return kOk;
  };
  return connection.Dump(request, visit, [&] { addresses.clear(); });
}

Error DumpFirstGateways(NetlinkConnection& connection, FirstGateways& gateways) {
  auto visit = [&](const RouteFacts& facts, const nlmsghdr&) {
    // Ends the visit early instead of going through the rest of the table; this relies on the
    // default routes coming first.
    if (IsPastDefaultRoutes(facts)) {
      return kReplyHasEnough;
    }
    if (facts.prefixLength != 0) {
      return kOk;
    }
    for (const RouteHop& hop : facts.hops) {
      // A hop without a gateway leaves no entry, so a later default route on the same interface
      // can still supply one.
      if (hop.hasGateway && hop.gateway != 0) {
        gateways.emplace(hop.ifIndex, hop.gateway);  // keeps the first one per interface
      }
    }
    return kOk;
  };
  return VisitIpv4Routes(connection, RT_TABLE_MAIN, visit, [&] { gateways.clear(); });
}

}  // namespace

std::vector<AdapterRecord> AssembleAdapters(
    std::vector<LinkFacts> links, const std::vector<AddressFacts>& addresses,
    const FirstGateways& gateways, const std::function<bool(const LinkFacts&)>& isWireless) {
  // Sorting the links fixes the order of the result; links of equal index keep the order in which
  // they were given.
  std::stable_sort(links.begin(), links.end(),
                   [](const LinkFacts& a, const LinkFacts& b) { return a.index < b.index; });
  std::vector<AdapterRecord> adapters;
  for (const LinkFacts& link : links) {
    if (IsLoopback(link)) {
      continue;
    }
    AdapterRecord adapter = AdapterOf(link, isWireless(link));
    AddAddresses(adapter, addresses);
    // Without an entry the gateway field keeps its initial value.
    if (auto gateway = gateways.find(link.index); gateway != gateways.end()) {
      adapter.gateway = Dotted(gateway->second);
    }
    adapters.push_back(std::move(adapter));
  }
  return adapters;
}

Error QueryAdapters(NetlinkConnection& connection, const std::filesystem::path& sysfsNet,
                    std::vector<AdapterRecord>& adapters) {
  std::vector<LinkFacts> links;
  std::vector<AddressFacts> addresses;
  FirstGateways gateways;
  Error status = DumpLinks(connection, links);
  if (status == kOk) {
    status = DumpAddresses(connection, addresses);
  }
  if (status == kOk) {
    status = DumpFirstGateways(connection, gateways);
  }
  if (status != kOk) {
    return status;
  }
  auto isWireless = [&](const LinkFacts& link) {
    // Wi-Fi links commonly report the Ethernet hardware type, so only those are looked up in
    // sysfs; the first test spares the others the lookup.
    return link.hardwareType == ARPHRD_ETHER && IsWirelessLink(sysfsNet, link.name, link.index);
  };
  // The caller's vector is replaced only here, so a failed query leaves it as it was.
  adapters = AssembleAdapters(std::move(links), addresses, gateways, isWireless);
  return kOk;
}

}  // namespace korvel::linux_platform
