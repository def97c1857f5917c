#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "platform/BufferProtocol.h"
#include "platform/linux/link/LinkMessage.h"
#include "platform/linux/netlink/NetlinkConnection.h"

namespace korvel::linux_platform {

// Interface index -> gateway (network byte order) of the first IPv4 default route of the main
// table with a next hop through a gateway on that interface.
using FirstGateways = std::map<uint32_t, uint32_t>;

// Puts the adapter records together from what the kernel reported: every non-loopback link in
// interface-index order, with its IPv4 addresses in the order given ("0.0.0.0" with mask
// "0.0.0.0" when it has none) and its first gateway. isWireless tells Wi-Fi links among the
// Ethernet ones.
std::vector<AdapterRecord> AssembleAdapters(
    std::vector<LinkFacts> links, const std::vector<AddressFacts>& addresses,
    const FirstGateways& gateways, const std::function<bool(const LinkFacts&)>& isWireless);

// Asks the kernel for links, IPv4 addresses and the main table's default routes, and assembles
// the adapters. sysfsNet is where sysfs shows the links (for telling Wi-Fi apart).
Error QueryAdapters(NetlinkConnection& connection, const std::filesystem::path& sysfsNet,
                    std::vector<AdapterRecord>& adapters);

}  // namespace korvel::linux_platform
