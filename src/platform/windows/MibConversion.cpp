/*
 * Turns IP Helper's route rows and adapter chains into the program's own records, and route rows
 * back again. Both route directions go through one field-copying template, so a row keeps its
 * platform fields across the round trip. An adapter chain is walked link by link and each adapter
 * copied into a record of its own, in chain order.
 */
#include "platform/windows/MibConversion.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/windows/WideText.h"

namespace korvel {

namespace {

template <size_t N>
std::string_view BoundedText(const char (&field)[N]) {
  // A field filled to its last byte has no terminator; strnlen then stops at N instead of reading
  // on into the next field. The view points into the platform record and must not outlive it.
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
  // The length the platform claims is capped at the array's size: 6 copies six bytes, while 12
  // would copy only the 8 that exist.
  const size_t length = std::min<size_t>(adapter.AddressLength, sizeof adapter.Address);
  record.hardwareAddress.assign(adapter.Address, adapter.Address + length);
  // The list's head is a member of the adapter, so a record gets at least one address entry.
  AddAddresses(&adapter.IpAddressList, record);
  // Only the first gateway is taken; later ones in the list are dropped.
  record.gateway = AnsiToUtf8(BoundedText(adapter.GatewayList.IpAddress.String));
  return record;
}

}  // namespace

namespace {

// Both records carry the same fields under the same names; the platform's row adds only its key,
// which a Windows row leaves empty.
template <class From, class To>
void CopyForwardFields(const From& from, To& to) {
  to.dwForwardDest = from.dwForwardDest;
  to.dwForwardMask = from.dwForwardMask;
  to.dwForwardPolicy = from.dwForwardPolicy;
  to.dwForwardNextHop = from.dwForwardNextHop;
  to.dwForwardIfIndex = from.dwForwardIfIndex;
  to.dwForwardType = from.dwForwardType;
  to.dwForwardProto = from.dwForwardProto;
  to.dwForwardAge = from.dwForwardAge;
  to.dwForwardNextHopAS = from.dwForwardNextHopAS;
  to.dwForwardMetric1 = from.dwForwardMetric1;
  to.dwForwardMetric2 = from.dwForwardMetric2;
  to.dwForwardMetric3 = from.dwForwardMetric3;
  to.dwForwardMetric4 = from.dwForwardMetric4;
  to.dwForwardMetric5 = from.dwForwardMetric5;
}

}  // namespace

ForwardRow ForwardRowFromMib(const MIB_IPFORWARDROW& mib) {
  ForwardRow row;
  CopyForwardFields(mib, row);
  return row;
}

MIB_IPFORWARDROW MibFromForwardRow(const ForwardRow& row) {
  MIB_IPFORWARDROW mib{};
  CopyForwardFields(row, mib);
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
