#include "platform/windows/MibConversion.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/windows/WideText.h"

namespace korvel {

namespace {

template <size_t N>
std::string_view BoundedText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

void AddAddresses(const IP_ADDR_STRING* entry, AdapterRecord& record) {
  for (; entry != nullptr; entry = entry->Next) {
    record.addresses.emplace_back(AnsiToUtf8(BoundedText(entry->IpAddress.String)),
                                  AnsiToUtf8(BoundedText(entry->IpMask.String)));
  }
}

AdapterRecord RecordFromAdapter(const IP_ADAPTER_INFO& adapter) {
  AdapterRecord record;
  record.name = std::string(BoundedText(adapter.AdapterName));
  record.description = std::string(BoundedText(adapter.Description));
  record.index = adapter.Index;
  record.type = adapter.Type;
  record.dhcpEnabled = adapter.DhcpEnabled;
  const size_t length = std::min<size_t>(adapter.AddressLength, sizeof adapter.Address);
  record.hardwareAddress.assign(adapter.Address, adapter.Address + length);
  AddAddresses(&adapter.IpAddressList, record);
  record.gateway = AnsiToUtf8(BoundedText(adapter.GatewayList.IpAddress.String));
  return record;
}

}  // namespace

ForwardRow ForwardRowFromMib(const MIB_IPFORWARDROW& mib) {
  ForwardRow row;
  row.dwForwardDest = mib.dwForwardDest;
  row.dwForwardMask = mib.dwForwardMask;
  row.dwForwardPolicy = mib.dwForwardPolicy;
  row.dwForwardNextHop = mib.dwForwardNextHop;
  row.dwForwardIfIndex = mib.dwForwardIfIndex;
  row.dwForwardType = mib.dwForwardType;
  row.dwForwardProto = mib.dwForwardProto;
  row.dwForwardAge = mib.dwForwardAge;
  row.dwForwardNextHopAS = mib.dwForwardNextHopAS;
  row.dwForwardMetric1 = mib.dwForwardMetric1;
  row.dwForwardMetric2 = mib.dwForwardMetric2;
  row.dwForwardMetric3 = mib.dwForwardMetric3;
  row.dwForwardMetric4 = mib.dwForwardMetric4;
  row.dwForwardMetric5 = mib.dwForwardMetric5;
  return row;
}

MIB_IPFORWARDROW MibFromForwardRow(const ForwardRow& row) {
  MIB_IPFORWARDROW mib{};
  mib.dwForwardDest = row.dwForwardDest;
  mib.dwForwardMask = row.dwForwardMask;
  mib.dwForwardPolicy = row.dwForwardPolicy;
  mib.dwForwardNextHop = row.dwForwardNextHop;
  mib.dwForwardIfIndex = row.dwForwardIfIndex;
  mib.dwForwardType = row.dwForwardType;
  mib.dwForwardProto = row.dwForwardProto;
  mib.dwForwardAge = row.dwForwardAge;
  mib.dwForwardNextHopAS = row.dwForwardNextHopAS;
  mib.dwForwardMetric1 = row.dwForwardMetric1;
  mib.dwForwardMetric2 = row.dwForwardMetric2;
  mib.dwForwardMetric3 = row.dwForwardMetric3;
  mib.dwForwardMetric4 = row.dwForwardMetric4;
  mib.dwForwardMetric5 = row.dwForwardMetric5;
  return mib;
}

std::vector<AdapterRecord> AdapterRecordsFromChain(const IP_ADAPTER_INFO* first) {
  std::vector<AdapterRecord> records;
  for (const IP_ADAPTER_INFO* adapter = first; adapter != nullptr; adapter = adapter->Next) {
    records.push_back(RecordFromAdapter(*adapter));
  }
  return records;
}

}  // namespace korvel
