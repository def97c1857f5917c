#include "routing/RoutePrimitives.h"

#include <algorithm>

#include "platform/AddressText.h"
#include "platform/TwoCallRead.h"

namespace korvel {

namespace {

constexpr uint32_t kNoAddress = 0xFFFFFFFF;

}  // namespace

ForwardRow RouteRowToCreate(uint32_t destination, uint32_t mask, uint32_t gateway,
                            uint32_t interfaceIndex, uint32_t metric) {
  ForwardRow row;
  row.dwForwardDest = destination;
  row.dwForwardMask = mask;
  row.dwForwardPolicy = 0;
  row.dwForwardNextHop = gateway;
  row.dwForwardIfIndex = interfaceIndex;
  row.dwForwardType = kForwardTypeIndirect;
  row.dwForwardProto = kForwardProtoNetMgmt;
  row.dwForwardAge = 0;
  row.dwForwardNextHopAS = 0;
  row.dwForwardMetric1 = metric;
  row.dwForwardMetric2 = kUnusedMetric;
  row.dwForwardMetric3 = kUnusedMetric;
  row.dwForwardMetric4 = kUnusedMetric;
  row.dwForwardMetric5 = kUnusedMetric;
  return row;
}

namespace {

// The mask and the metrics do not make a route different: one destination, interface and gateway
// carries one route of ours. wanted is the row as the platform will list it: an on-link route
// (a direct row wanted without a next hop) may be listed through whatever address of its
// interface the platform shows, and is the only direct route to its destination there.
bool IsSameAddedRoute(const ForwardRow& existing, const ForwardRow& wanted) {
  const bool onLink = wanted.dwForwardType == kForwardTypeDirect && wanted.dwForwardNextHop == 0;
  return existing.dwForwardDest == wanted.dwForwardDest &&
         existing.dwForwardIfIndex == wanted.dwForwardIfIndex &&
         (onLink || existing.dwForwardNextHop == wanted.dwForwardNextHop) &&
         existing.dwForwardType == wanted.dwForwardType &&
         existing.dwForwardProto == kForwardProtoNetMgmt;
}

// The first row of a table read, in table order, that matches; nullptr when none does.
template <class Matches>
const ForwardRow* FirstRow(const PlatformBuffer& buffer, Matches matches) {
  const ForwardTable* table = buffer.As<ForwardTable>();
  const ForwardRow* rows = table->Rows();
  for (uint32_t i = 0; i < table->dwNumEntries; ++i) {
    if (matches(rows[i])) {
      return &rows[i];
    }
  }
  return nullptr;
}

// Deletes the first row of a fresh read of the table that matches, exactly as it was read. When
// the read lists a second row equal to it in every field and in the platform's identity, the two
// routes differ at most in what the platform never shows, and which one is meant cannot be
// known: nothing is deleted.
template <class Matches>
bool DeleteFirstRow(IpHelper& platform, Matches matches) {
  PlatformBuffer buffer = ReadForwardTable(platform);
  if (!buffer) {
    return false;
  }
  const ForwardRow* row = FirstRow(buffer, matches);
  if (row == nullptr) {
    return false;
  }
  const ForwardRow wanted = *row;
  const ForwardTable* table = buffer.As<ForwardTable>();
  const ForwardRow* end = table->Rows() + table->dwNumEntries;
  if (std::count(table->Rows(), end, wanted) > 1) {
    return false;
  }
  return platform.DeleteIpForwardEntry(wanted) == kStatusOk;
}

}  // namespace

uint32_t ParseIPv4(std::string_view text) {
  uint32_t address = 0;
  return ParseDottedIpv4(text, address) ? address : kNoAddress;
}

bool AddRoute(IpHelper& platform, uint32_t destination, uint32_t mask, uint32_t gateway,
              uint32_t interfaceIndex, uint32_t metric, ForwardRow* created,
              const std::function<void(const ForwardRow&)>& beforeCreate) {
  const ForwardRow row = RouteRowToCreate(destination, mask, gateway, interfaceIndex, metric);

  PlatformBuffer buffer = ReadForwardTable(platform);
  if (!buffer) {
    return false;
  }
  ForwardRow identified = row;
  platform.IdentifyCreatedRoute(&identified);
  auto duplicate = [&](const ForwardRow& existing) {
    return platform.IsMainTableRow(existing) && IsSameAddedRoute(existing, identified);
  };
  if (FirstRow(buffer, duplicate) != nullptr) {
    return false;
  }
  if (beforeCreate) {
    beforeCreate(identified);
  }
  if (platform.CreateIpForwardEntry(row) != kStatusOk) {
    return false;
  }
  if (created != nullptr) {
    *created = identified;
  }
  return true;
}

bool DeleteRoute(IpHelper& platform, uint32_t destination) {
  return DeleteFirstRow(platform, [&](const ForwardRow& row) {
    return row.dwForwardDest == destination && platform.IsMainTableRow(row);
  });
}

bool DeleteCreatedRoute(IpHelper& platform, const ForwardRow& created) {
  return DeleteFirstRow(platform,
                        [&](const ForwardRow& row) { return platform.IsSameRoute(created, row); });
}

Status GetInterfaceMetric(IpHelper& platform, uint32_t interfaceIndex, uint32_t& metric) {
  metric = 0;
  uint64_t luid = 0;
  if (Status status = platform.ConvertInterfaceIndexToLuid(interfaceIndex, &luid);
      status != kStatusOk) {
    return status;
  }
  return platform.GetInterfaceMetricParameter(luid, &metric);
}

}  // namespace korvel
