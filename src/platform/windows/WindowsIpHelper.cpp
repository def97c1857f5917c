#include "platform/windows/WindowsIpHelper.h"

// winsock2.h comes first: iphlpapi.h would otherwise pull in the old winsock.h.
#include <winsock2.h>

#include <iphlpapi.h>

#include <cstdlib>
#include <vector>

#include "platform/BufferProtocol.h"
#include "platform/windows/InterfaceMetricStore.h"
#include "platform/windows/MibConversion.h"
#include "platform/windows/WmiLinkSpeeds.h"

namespace korvel {

namespace {

// One platform read by the two-call protocol: a first call for the size, one buffer of exactly
// that size from the C heap, a second call. The buffer is the caller's to free.
template <class Call>
Status ReadPlatformBuffer(Call call, Status tooSmall, void** buffer) {
  *buffer = nullptr;
  ULONG size = 0;
  Status status = call(nullptr, &size);
  if (status != tooSmall) {
    return status;
  }
  *buffer = std::malloc(size);
  if (*buffer == nullptr) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  return call(*buffer, &size);
}

Status ReadForwardRows(bool order, std::vector<ForwardRow>& rows) {
  void* buffer = nullptr;
  const Status status = ReadPlatformBuffer(
      [order](void* block, ULONG* size) {
        return ::GetIpForwardTable(static_cast<MIB_IPFORWARDTABLE*>(block), size,
                                   order ? TRUE : FALSE);
      },
      ERROR_INSUFFICIENT_BUFFER, &buffer);
  if (status == NO_ERROR && buffer != nullptr) {
    const auto* table = static_cast<const MIB_IPFORWARDTABLE*>(buffer);
    rows.reserve(table->dwNumEntries);
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
      rows.push_back(ForwardRowFromMib(table->table[i]));
    }
  }
  std::free(buffer);
  // A success that came without a buffer has delivered nothing to read.
  return status == NO_ERROR && buffer == nullptr ? ERROR_NO_DATA : status;
}

Status ReadAdapterRecords(std::vector<AdapterRecord>& records) {
  void* buffer = nullptr;
  const Status status = ReadPlatformBuffer(
      [](void* block, ULONG* size) {
        return ::GetAdaptersInfo(static_cast<IP_ADAPTER_INFO*>(block), size);
      },
      ERROR_BUFFER_OVERFLOW, &buffer);
  if (status == NO_ERROR && buffer != nullptr) {
    records = AdapterRecordsFromChain(static_cast<const IP_ADAPTER_INFO*>(buffer));
  }
  std::free(buffer);
  // A success that came without a buffer has delivered nothing to read.
  return status == NO_ERROR && buffer == nullptr ? ERROR_NO_DATA : status;
}

}  // namespace

WindowsIpHelper::~WindowsIpHelper() {
  if (socketsStarted_) {
    WSACleanup();
  }
}

Status WindowsIpHelper::SocketStartup() {
  WSADATA data{};
  const WORD version = MAKEWORD(1, 1);
  if (WSAStartup(version, &data) != 0) {
    return static_cast<Status>(WSAGetLastError());
  }
  if (data.wVersion != version) {
    WSACleanup();
    return WSAVERNOTSUPPORTED;
  }
  socketsStarted_ = true;
  return kStatusOk;
}

Status WindowsIpHelper::GetIpForwardTable(ForwardTable* table, uint32_t* size, bool order) {
  std::vector<ForwardRow> rows;
  const Status status = ReadForwardRows(order, rows);
  if (status != kStatusOk) {
    return status;
  }
  return ServeForwardTable(rows, table, size);
}

Status WindowsIpHelper::CreateIpForwardEntry(const ForwardRow& row) {
  MIB_IPFORWARDROW mib = MibFromForwardRow(row);
  return ::CreateIpForwardEntry(&mib);
}

Status WindowsIpHelper::DeleteIpForwardEntry(const ForwardRow& row) {
  MIB_IPFORWARDROW mib = MibFromForwardRow(row);
  return ::DeleteIpForwardEntry(&mib);
}

bool WindowsIpHelper::IsMainTableRow(const ForwardRow&) const {
  return true;
}

void WindowsIpHelper::IdentifyCreatedRoute(ForwardRow* row) const {
  if (row != nullptr) {
    row->key = RouteKey{};
  }
}

// The table lists a route's age, which grows, and its metric plus the interface's, which an
// administrator may change: neither tells routes apart. Destination, mask, next hop and interface
// do (the table holds one route of each), type and protocol say it is still the one created.
bool WindowsIpHelper::IsSameRoute(const ForwardRow& created, const ForwardRow& listed) const {
  return created.dwForwardDest == listed.dwForwardDest &&
         created.dwForwardMask == listed.dwForwardMask &&
         created.dwForwardNextHop == listed.dwForwardNextHop &&
         created.dwForwardIfIndex == listed.dwForwardIfIndex &&
         created.dwForwardType == listed.dwForwardType &&
         created.dwForwardProto == listed.dwForwardProto;
}

Status WindowsIpHelper::GetAdaptersInfo(AdapterInfo* adapters, uint32_t* size) {
  std::vector<AdapterRecord> records;
  const Status status = ReadAdapterRecords(records);
  if (status != kStatusOk) {
    return status;
  }
  return ServeAdapters(records, adapters, size);
}

Status WindowsIpHelper::ConvertInterfaceIndexToLuid(uint32_t interfaceIndex, uint64_t* luid) {
  return LuidOfInterfaceIndex(interfaceIndex, luid);
}

Status WindowsIpHelper::GetInterfaceMetricParameter(uint64_t luid, uint32_t* metric) {
  return ReadInterfaceMetric(luid, metric);
}

void WindowsIpHelper::EnumerateLinkSpeeds(
    const std::function<void(const LinkSpeedInstance&)>& onInstance) {
  EnumerateWmiLinkSpeeds(onInstance);
}

}  // namespace korvel
