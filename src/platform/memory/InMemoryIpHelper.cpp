/*
 * Plays the platform's IP helper from plain containers that a test fills and inspects. Most
 * services first pass through Injected, which counts the call and may answer a chosen failure
 * before any state is touched. Creating and deleting then edit the same rows that the table read
 * serves, so a test sees its changes on the next read. Link speeds and allocation have their own
 * switches instead of the failure map.
 */
#include "platform/memory/InMemoryIpHelper.h"

#include <algorithm>
#include <cstring>

namespace korvel {

namespace {

constexpr Status kErrorObjectAlreadyExists = 5010;

// Creation refuses a route that the main table already has to the same place.
bool SameDestinationAndHop(const ForwardRow& a, const ForwardRow& b) {
  // Metric, type and protocol are left out, so a second route that differs only in its metric
  // counts as a duplicate.
  return a.dwForwardDest == b.dwForwardDest && a.dwForwardMask == b.dwForwardMask &&
         a.dwForwardNextHop == b.dwForwardNextHop && a.dwForwardIfIndex == b.dwForwardIfIndex &&
         InMemoryIpHelper::TableOf(a) == InMemoryIpHelper::TableOf(b);
}

// Deletion finds the route a row was read from by what the row shows and its key.
bool SameRow(const ForwardRow& a, const ForwardRow& b) {
  return SameDestinationAndHop(a, b) && a.dwForwardType == b.dwForwardType &&
         a.dwForwardProto == b.dwForwardProto && a.dwForwardMetric1 == b.dwForwardMetric1 &&
         a.key == b.key;
}

// The key's layout: the table in bytes [0,4), little-endian, and the protocol in byte 4.
constexpr size_t kProtocolByte = 4;

}  // namespace

uint32_t Ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t bytes[4] = {a, b, c, d};
  uint32_t value = 0;
  // Copying the bytes in written order gives network byte order on any host; shifting them
  // together would depend on its endianness.
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

RouteKey InMemoryIpHelper::Key(uint32_t table, uint8_t protocol) {
  RouteKey key;
  for (size_t i = 0; i < sizeof table; ++i) {
    // Lowest byte first: table 258 becomes 2, 1, 0, 0. TableOf reverses this, so the two must
    // change together.
    key.bytes[i] = static_cast<uint8_t>(table >> (8 * i));
  }
  key.bytes[kProtocolByte] = protocol;
  return key;
}

uint32_t InMemoryIpHelper::TableOf(const ForwardRow& row) {
  uint32_t table = 0;
  for (size_t i = 0; i < sizeof table; ++i) {
    table |= static_cast<uint32_t>(row.key.bytes[i]) << (8 * i);
  }
  return table;
}

ForwardRow InMemoryIpHelper::Route(uint32_t dest, uint32_t mask, uint32_t nextHop, uint32_t ifIndex,
                                   uint32_t metric, uint32_t type, uint32_t proto) {
  ForwardRow row;
  row.dwForwardDest = dest;
  row.dwForwardMask = mask;
  row.dwForwardNextHop = nextHop;
  row.dwForwardIfIndex = ifIndex;
  row.dwForwardType = type;
  row.dwForwardProto = proto;
  row.dwForwardMetric1 = metric;
  // The table has five metrics but only the first is in use, so the others carry the unused
  // marker.
  row.dwForwardMetric2 = row.dwForwardMetric3 = row.dwForwardMetric4 = row.dwForwardMetric5 =
      kUnusedMetric;
  return row;
}

std::optional<Status> InMemoryIpHelper::Injected(Call call) {
  // Counted before the failure lookup, so calls that were made to fail are counted too.
  ++calls[call];
  auto failure = failures.find(call);
  if (failure == failures.end()) {
    return std::nullopt;
  }
  return failure->second;
}

Status InMemoryIpHelper::SocketStartup() {
  return Injected(Call::kSocketStartup).value_or(kStatusOk);
}

Status InMemoryIpHelper::GetIpForwardTable(ForwardTable* table, uint32_t* size, bool) {
  // Decided before Injected, because the two halves of a table read are counted and failed
  // separately. A null size or a buffer too small for the current rows makes it a sizing call.
  bool filling = table != nullptr && size != nullptr && *size >= ForwardTableBytes(rows.size());
  if (auto failure = Injected(filling ? Call::kGetIpForwardTableFill : Call::kGetIpForwardTable)) {
    return *failure;
  }
  Status status = ServeForwardTable(rows, table, size);
  // The status is already settled here, so rows added by the hook affect only the next call. That
  // lets a test make the table outgrow the buffer the caller is about to allocate.
  if (status == kErrorInsufficientBuffer && betweenTableCalls) {
    betweenTableCalls(*this);
  }
  return status;
}

Status InMemoryIpHelper::CreateIpForwardEntry(const ForwardRow& row) {
  if (auto failure = Injected(Call::kCreateIpForwardEntry)) {
    return *failure;
  }
  ForwardRow created = row;
  // Replaces the caller's key before the comparison, so a row copied from another table is checked
  // against the main table, where it will be listed.
  IdentifyCreatedRoute(&created);
  auto same = [&](const ForwardRow& existing) { return SameDestinationAndHop(existing, created); };
  if (std::any_of(rows.begin(), rows.end(), same)) {
    return kErrorObjectAlreadyExists;
  }
  rows.push_back(created);
  return kStatusOk;
}

bool InMemoryIpHelper::IsMainTableRow(const ForwardRow& row) const {
  return TableOf(row) == kMainTable;
}

// The table lists a created row as it was given, in the main table.
void InMemoryIpHelper::IdentifyCreatedRoute(ForwardRow* row) const {
  row->key = Key(kMainTable, kCreatedProtocol);
}

Status InMemoryIpHelper::DeleteIpForwardEntry(const ForwardRow& row) {
  if (auto failure = Injected(Call::kDeleteIpForwardEntry)) {
    return *failure;
  }
  auto same = [&](const ForwardRow& existing) { return SameRow(existing, row); };
  // Takes the first match only; identical rows need one delete each.
  auto found = std::find_if(rows.begin(), rows.end(), same);
  if (found == rows.end()) {
    return kErrorNotFound;
  }
  // Recorded before the erase, which invalidates the iterator.
  deleted.push_back(*found);
  rows.erase(found);
  return kStatusOk;
}

Status InMemoryIpHelper::GetAdaptersInfo(AdapterInfo* buffer, uint32_t* size) {
  if (auto failure = Injected(Call::kGetAdaptersInfo)) {
    return *failure;
  }
  return ServeAdapters(adapters, buffer, size);
}

Status InMemoryIpHelper::ConvertInterfaceIndexToLuid(uint32_t interfaceIndex, uint64_t* luid) {
  if (auto failure = Injected(Call::kConvertInterfaceIndexToLuid)) {
    return *failure;
  }
  auto known = [&](const AdapterRecord& adapter) { return adapter.index == interfaceIndex; };
  // An index is known if it has a metric or an adapter. One with only an adapter converts here but
  // then gets kErrorNotFound for its metric.
  if (!interfaceMetrics.count(interfaceIndex) &&
      std::none_of(adapters.begin(), adapters.end(), known)) {
    return kErrorInvalidParameter;
  }
  *luid = interfaceIndex;
  return kStatusOk;
}

Status InMemoryIpHelper::GetInterfaceMetricParameter(uint64_t luid, uint32_t* metric) {
  if (auto failure = Injected(Call::kGetInterfaceMetricParameter)) {
    return *failure;
  }
  // The conversion uses the index itself as the LUID, so narrowing it gives the index back.
  auto found = interfaceMetrics.find(static_cast<uint32_t>(luid));
  if (found == interfaceMetrics.end()) {
    return kErrorNotFound;
  }
  *metric = found->second;
  return kStatusOk;
}

void InMemoryIpHelper::EnumerateLinkSpeeds(
    const std::function<void(const LinkSpeedInstance&)>& onInstance) {
  ++linkSpeedProbes;
  for (size_t i = 0; i < linkSpeeds.size(); ++i) {
    // With a limit of 2 and three speeds, the first two are delivered and the source then stops
    // without a status; a limit of 0 delivers none.
    if (linkSpeedFailureAfter && i >= *linkSpeedFailureAfter) {
      return;
    }
    onInstance(linkSpeeds[i]);
  }
}

void* InMemoryIpHelper::Allocate(size_t bytes) {
  return failAllocation ? nullptr : IpHelper::Allocate(bytes);
}

}  // namespace korvel
