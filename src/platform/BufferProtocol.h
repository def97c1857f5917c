#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/IpHelper.h"

namespace korvel {

// The platform side of the two-call protocol: every implementation gathers its rows or adapters
// first, then answers through these, so all of them size and fill buffers the same way.

// Fills table when size is large enough, else answers 122 with the size needed.
Status ServeForwardTable(std::span<const ForwardRow> rows, ForwardTable* table, uint32_t* size);

struct AdapterRecord {
  std::string name;
  std::string description;
  uint32_t index = 0;
  uint32_t type = 0;
  uint32_t dhcpEnabled = 0;
  std::vector<uint8_t> hardwareAddress;                        // at most 8 bytes are served
  std::vector<std::pair<std::string, std::string>> addresses;  // (address, mask) texts
  std::string gateway;                                         // empty: none
};

// Lays the adapters out as an AdapterInfo chain when size is large enough, else answers 111 with
// the size needed. An empty list answers ERROR_NO_DATA (232), as there is nothing to describe.
Status ServeAdapters(const std::vector<AdapterRecord>& adapters, AdapterInfo* buffer,
                     uint32_t* size);

constexpr Status kErrorNoData = 232;

}  // namespace korvel
