#include "adapters/AdapterList.h"

#include <algorithm>

#include "adapters/LinkSpeedProbe.h"
#include "platform/AddressText.h"
#include "platform/TwoCallRead.h"

namespace korvel {

namespace {

// The adapter query's way of saying that an address entry holds no address.
constexpr std::string_view kNoAddress = "0.0.0.0";

const char* TextOf(const char* text) {
  return text != nullptr ? text : "";
}

// Everything a record takes from its adapter. The working record is reused from one adapter to
// the next, so every one of these fields is set again each time.
void TakeAdapterFields(const AdapterInfo& adapter, TAdapterData_Tag& record) {
  record.adapterName = TextOf(adapter.AdapterName);
  record.description = TextOf(adapter.Description);
  record.ipAddressValue = ClassicIpv4Value(TextOf(adapter.IpAddressList.IpAddress));
  record.ipAddress = TextOf(adapter.IpAddressList.IpAddress);
  record.ipMask = TextOf(adapter.IpAddressList.IpMask);
  record.gateway = TextOf(adapter.GatewayList.IpAddress);
  record.hwAddressLength = std::min(adapter.AddressLength, kMaxAdapterAddressLength);
  std::copy_n(adapter.Address, record.hwAddressLength, record.hwAddress);
  record.dhcpEnabled = adapter.DhcpEnabled;
  record.index = adapter.Index;
  record.adapterType = adapter.Type;
  record.linkSpeed = 0;
}

}  // namespace

int32_t AdapterList::BuildAdapterList() {
  std::vector<TAdapterData_Tag>().swap(records);
  adapterCount = 0;
  addressCount = 0;
  int32_t result = 0;

  PlatformBuffer buffer = ReadAdaptersInfo(platform_);
  if (buffer) {
    TAdapterData_Tag working;
    for (const AdapterInfo* adapter = buffer.As<AdapterInfo>(); adapter != nullptr;
         adapter = adapter->Next) {
      TakeAdapterFields(*adapter, working);
      for (const IpAddrString* entry = &adapter->IpAddressList; entry != nullptr;
           entry = entry->Next) {
        working.ipAddress = TextOf(entry->IpAddress);
        if (working.ipAddress == kNoAddress) {
          continue;
        }
        working.ipMask = TextOf(entry->IpMask);
        records.push_back(working);
        result = 1;
        ++addressCount;
      }
      ++adapterCount;
    }
  }

  // Every build ends with the probe, also when the query failed and the list is empty.
  ProbeLinkSpeeds(platform_, records);
  return result;
}

bool AdapterList::FindAdapterIndexByGateway(const std::string& gatewayText,
                                            uint32_t& interfaceIndex) {
  // A build that walked adapters is not repeated, even when it kept no record.
  if (adapterCount == 0 && BuildAdapterList() == 0) {
    return false;
  }
  auto sameGateway = [&](const TAdapterData_Tag& record) { return record.gateway == gatewayText; };
  auto found = std::find_if(records.begin(), records.end(), sameGateway);
  if (found == records.end()) {
    return false;
  }
  interfaceIndex = found->index;
  return true;
}

bool AdapterList::InterfaceIndexForGateway(const std::string& gatewayText,
                                           const TAdapterData_Tag* selected,
                                           uint32_t& interfaceIndex) {
  if (selected != nullptr && selected->gateway == gatewayText) {
    interfaceIndex = selected->index;
    return true;
  }
  return FindAdapterIndexByGateway(gatewayText, interfaceIndex);
}

const TAdapterData_Tag* AdapterList::RecordAt(intptr_t position) const {
  if (position < 0 || static_cast<uintptr_t>(position) >= records.size()) {
    return nullptr;
  }
  return &records[static_cast<size_t>(position)];
}

}  // namespace korvel
