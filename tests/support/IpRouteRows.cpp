/*
 * Turns iproute2's JSON into WitnessRow values. RowsFromIpRoutes reads what a route's hops share
 * into one row, then HopRow completes a copy for each next hop with gateway, interface index and
 * type. Device names are resolved through the map from IfIndexesFromIpLinks, so the links have to
 * be read first. Addresses and masks stay in network byte order, and 0xFFFFFFFF marks an address
 * or device name that could not be resolved.
 */
#include "support/IpRouteRows.h"

#include <arpa/inet.h>

#include <ostream>

namespace korvel::test {

namespace {

// The forwarding-table type of a route, from ip's type name.
uint32_t TypeOf(const std::string& type, bool throughGateway) {
  if (type == "unicast") {
    return throughGateway ? 4 : 3;
  }
  if (type == "local" || type == "broadcast" || type == "anycast" || type == "multicast") {
    return 3;
  }
  if (type == "blackhole" || type == "unreachable" || type == "prohibit" || type == "throw") {
    return 2;
  }
  return 1;
}

// The forwarding-table protocol, from ip's protocol name (or number, for unnamed ones).
uint32_t ProtocolOf(const std::string& protocol) {
  // Both spellings of a protocol must give the same value: "isis" and "187" are 9. Unlisted text,
  // the empty one included, gives 1.
  static const std::map<std::string, uint32_t> kByName = {
      {"kernel", 2}, {"boot", 3}, {"static", 3}, {"dhcp", 3},  {"redirect", 4},
      {"ra", 4},     {"rip", 8},  {"isis", 9},   {"ospf", 13}, {"bgp", 14},
      {"2", 2},      {"3", 3},    {"4", 3},      {"16", 3},    {"1", 4},
      {"9", 4},      {"189", 8},  {"187", 9},    {"188", 13},  {"186", 14}};
  auto found = kByName.find(protocol);
  return found == kByName.end() ? 1 : found->second;
}

// ip names the well-known tables and gives the others as numbers; it leaves out main at times.
uint32_t TableOf(const std::string& table) {
  if (table.empty() || table == "main") {
    return 254;
  }
  if (table == "local") {
    return 255;
  }
  if (table == "default") {
    return 253;
  }
  return static_cast<uint32_t>(std::stoul(table));
}

// For 24, 0xFFFFFFFF >> 24 is 0xFF, its complement 0xFFFFFF00, and htonl puts the bytes in address
// order. Lengths of 32 and more are answered apart because shifting a 32-bit value by 32 is
// undefined.
uint32_t MaskOf(int prefixLength) {
  if (prefixLength <= 0) {
    return 0;
  }
  return prefixLength >= 32 ? 0xFFFFFFFF : htonl(~(0xFFFFFFFFu >> prefixLength));
}

bool ReadDestination(const std::string& text, WitnessRow& row) {
  if (text == "default") {
    return true;
  }
  size_t slash = text.find('/');
  int prefixLength = slash == std::string::npos ? 32 : std::stoi(text.substr(slash + 1));
  row.destination = AddressOf(text.substr(0, slash));
  row.mask = MaskOf(prefixLength);
  return row.destination != 0xFFFFFFFF;
}

// No device gives 0 and an unknown one 0xFFFFFFFF, so a name missing from the map does not pass
// for a route without a device.
uint32_t IndexOf(const nlohmann::json& hop, const std::map<std::string, uint32_t>& indexes) {
  if (!hop.contains("dev")) {
    return 0;
  }
  auto found = indexes.find(hop["dev"].get<std::string>());
  return found == indexes.end() ? 0xFFFFFFFF : found->second;
}

WitnessRow HopRow(WitnessRow row, const std::string& type, const nlohmann::json& hop,
                  const std::map<std::string, uint32_t>& indexes) {
  bool throughGateway = hop.contains("gateway");
  if (throughGateway) {
    row.gateway = AddressOf(hop["gateway"].get<std::string>());
  }
  row.ifIndex = IndexOf(hop, indexes);
  row.type = TypeOf(type, throughGateway);
  return row;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const WitnessRow& row) {
  return out << "{" << DottedOf(row.destination) << "/" << DottedOf(row.mask) << " via "
             << DottedOf(row.gateway) << " if " << row.ifIndex << " metric " << row.metric
             << " type " << row.type << " proto " << row.protocol << " table " << row.table << "}";
}

// error is written only on failure, so the caller passes it in empty; the rows read before the bad
// route are still returned.
std::vector<WitnessRow> RowsFromIpRoutes(const nlohmann::json& routes,
                                         const std::map<std::string, uint32_t>& ifIndexByName,
                                         std::string* error) {
  std::vector<WitnessRow> rows;
  if (!routes.is_array()) {
    *error = "ip's route list is not an array";
    return rows;
  }
  for (const nlohmann::json& route : routes) {
    WitnessRow row;
    if (!ReadDestination(route.value("dst", ""), row)) {
      *error = "unknown destination in " + route.dump();
      return rows;
    }
    row.metric = route.value("metric", 0u);
    row.protocol = ProtocolOf(route.value("protocol", ""));
    row.table = TableOf(route.value("table", ""));
    std::string type = route.value("type", "unicast");
    if (route.contains("nexthops")) {
      for (const nlohmann::json& hop : route["nexthops"]) {
        rows.push_back(HopRow(row, type, hop, ifIndexByName));
      }
    } else {
      // A route without "nexthops" carries its gateway and device itself and serves as its own
      // hop.
      rows.push_back(HopRow(row, type, route, ifIndexByName));
    }
  }
  return rows;
}

// Anything but an array, such as null after a failed command, gives an empty map.
std::map<std::string, uint32_t> IfIndexesFromIpLinks(const nlohmann::json& links) {
  std::map<std::string, uint32_t> indexes;
  if (links.is_array()) {
    for (const nlohmann::json& link : links) {
      indexes[link.value("ifname", "")] = link.value("ifindex", 0u);
    }
  }
  return indexes;
}

uint32_t AddressOf(const std::string& dotted) {
  in_addr address{};
  return inet_pton(AF_INET, dotted.c_str(), &address) == 1 ? address.s_addr : 0xFFFFFFFF;
}

std::string DottedOf(uint32_t address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

std::string MaskText(int prefixLength) {
  return DottedOf(MaskOf(prefixLength));
}

}  // namespace korvel::test
