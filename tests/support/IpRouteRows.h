#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace korvel::test {

// One row of the forwarding table as iproute2 sees it: what `ip -4 -d -j route show table all`
// reports, one row per next hop, with type and protocol read the way the table listing names
// them (from ip's own names, independently of the code under test). Addresses are in network
// byte order.
struct WitnessRow {
  uint32_t destination = 0;
  uint32_t mask = 0;
  uint32_t gateway = 0;
  uint32_t ifIndex = 0;
  uint32_t metric = 0;
  uint32_t type = 0;
  uint32_t protocol = 0;
  uint32_t table = 0;  // 254 main, 255 local, 253 default

  bool operator==(const WitnessRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const WitnessRow& row);

// Turns ip's JSON into rows. ifIndexByName maps ip's "dev" names to indexes. A route ip shows in
// a form this does not know is reported in error.
std::vector<WitnessRow> RowsFromIpRoutes(const nlohmann::json& routes,
                                         const std::map<std::string, uint32_t>& ifIndexByName,
                                         std::string* error);

// name -> ifindex from `ip -j link show`.
std::map<std::string, uint32_t> IfIndexesFromIpLinks(const nlohmann::json& links);

// a.b.c.d text to network byte order; 0xFFFFFFFF when it is not such a text.
uint32_t AddressOf(const std::string& dotted);

// Network byte order to a.b.c.d text.
std::string DottedOf(uint32_t address);

// The mask of a prefix length as a.b.c.d text: 24 gives 255.255.255.0.
std::string MaskText(int prefixLength);

}  // namespace korvel::test
