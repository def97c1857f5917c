#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/IpHelper.h"

namespace korvel {

// One IPv4 address of one adapter, with the adapter's identity, interface index, first gateway
// and link speed.
struct TAdapterData_Tag {
  uint32_t dhcpEnabled = 0;
  uint32_t hwAddressLength = 0;
  uint8_t hwAddress[8] = {};
  uint32_t ipAddressValue = 0;  // the adapter's first address, network byte order
  uint32_t index = 0;
  uint32_t adapterType = 0;
  std::string adapterName;
  std::string description;
  std::string ipAddress;
  std::string ipMask;
  std::string gateway;
  int64_t linkSpeed = 0;
};

// The process's inventory of IPv4 addresses, in discovery order. One per process: the
// application object owns it and hands it to whoever needs it.
class AdapterList {
 public:
  explicit AdapterList(IpHelper& platform) : platform_(platform) {}

  std::vector<TAdapterData_Tag> records;
  int32_t adapterCount = 0;
  int32_t addressCount = 0;

  // Empties and rebuilds the list, then probes the link speeds. 1 when a record was added.
  int32_t BuildAdapterList();

  // The interface index of the first record whose gateway is exactly gatewayText. Builds the
  // list first while no build has walked an adapter. interfaceIndex is untouched on false.
  bool FindAdapterIndexByGateway(const std::string& gatewayText, uint32_t& interfaceIndex);

  // The interface a route through gatewayText goes out of: the selected record's own where its
  // gateway is exactly that text, else FindAdapterIndexByGateway's. Adapters share gateway texts
  // (wired and wireless on one router; every adapter without a gateway has "0.0.0.0"), and the
  // user's choice among them is the selected address. selected may be nullptr (no selection).
  bool InterfaceIndexForGateway(const std::string& gatewayText, const TAdapterData_Tag* selected,
                                uint32_t& interfaceIndex);

  // The record at a position taken from the "Src Ip" box's item data; nullptr when the position
  // is not one of the list's.
  const TAdapterData_Tag* RecordAt(intptr_t position) const;

  IpHelper& platform() { return platform_; }

 private:
  IpHelper& platform_;
};

}  // namespace korvel
