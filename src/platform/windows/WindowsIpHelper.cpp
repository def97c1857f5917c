#include "platform/windows/WindowsIpHelper.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "platform/windows/MibConversion.h"
#include "platform/windows/WindowsApi.h"
#include "platform/windows/WmiLinkSpeeds.h"

namespace korvel {

namespace {

// How long one read sizes and fills again while the table (or the adapter list) keeps growing
// between its two calls, by the system's tick count: a VPN reconnecting or a DHCP renewal
// settles well within it; a table that never stops changing is given up on.
constexpr ULONGLONG kGrowingReadBoundMs = 2000;

// What a read answers when it gave up on a table that kept growing for the whole bound.
constexpr Status kErrorKeptGrowing = ERROR_TIMEOUT;

// One platform read by the two-call protocol: a first call for the size, one buffer of exactly
// that size from the C heap, a second call. When the second call finds the buffer too small (the
// table grew in between), both calls are made again, until kGrowingReadBoundMs has passed since
// the first. The buffer is the caller's to free.
template <class Call>
Status ReadPlatformBuffer(const WindowsApi& api, Call call, Status tooSmall, void** buffer) {
  *buffer = nullptr;
  const ULONGLONG started = api.tickCount64();
  for (;;) {
    ULONG size = 0;
    Status status = call(nullptr, &size);
    if (status != tooSmall) {
      return status;
    }
    *buffer = std::malloc(size);
    if (*buffer == nullptr) {
      return ERROR_NOT_ENOUGH_MEMORY;
    }
    status = call(*buffer, &size);
    if (status != tooSmall) {
      return status;
    }
    std::free(*buffer);
    *buffer = nullptr;
    if (api.tickCount64() - started >= kGrowingReadBoundMs) {
      return kErrorKeptGrowing;
    }
  }
}

// The platform fills no more than the size it was given; a count that claims more rows than the
// buffer holds is cut to what is there.
Status ReadForwardRows(const WindowsApi& api, std::vector<ForwardRow>& rows) {
  void* buffer = nullptr;
  ULONG filled = 0;
  const Status status = ReadPlatformBuffer(
      api,
      [&](void* block, ULONG* size) {
        filled = *size;
        return api.getIpForwardTable(static_cast<MIB_IPFORWARDTABLE*>(block), size, FALSE);
      },
      ERROR_INSUFFICIENT_BUFFER, &buffer);
  if (status == NO_ERROR && buffer != nullptr && filled >= sizeof(DWORD)) {
    const auto* table = static_cast<const MIB_IPFORWARDTABLE*>(buffer);
    const size_t room = (filled - offsetof(MIB_IPFORWARDTABLE, table)) / sizeof(MIB_IPFORWARDROW);
    const size_t count = std::min<size_t>(table->dwNumEntries, room);
    rows.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      rows.push_back(ForwardRowFromMib(table->table[i]));
    }
  }
  std::free(buffer);
  // A success that came without a buffer has delivered nothing to read.
  return status == NO_ERROR && buffer == nullptr ? ERROR_NO_DATA : status;
}

Status ReadAdapterRecords(const WindowsApi& api, std::vector<AdapterRecord>& records) {
  void* buffer = nullptr;
  const Status status = ReadPlatformBuffer(
      api,
      [&](void* block, ULONG* size) {
        return api.getAdaptersInfo(static_cast<IP_ADAPTER_INFO*>(block), size);
      },
      ERROR_BUFFER_OVERFLOW, &buffer);
  if (status == NO_ERROR && buffer != nullptr) {
    records = AdapterRecordsFromChain(static_cast<const IP_ADAPTER_INFO*>(buffer));
  }
  std::free(buffer);
  // A success that came without a buffer has delivered nothing to read.
  return status == NO_ERROR && buffer == nullptr ? ERROR_NO_DATA : status;
}

// One platform read per request of the two-call protocol. A call whose buffer holds what the
// last sizing call kept is served from that; any other call reads the platform afresh and, when
// it has to answer buffer-too-small, keeps what it read for the filling call. So a caller that
// gave up after its sizing call leaves nothing that a later request could take for fresh.
template <class Record, class Read, class Serve>
Status ServeOnce(std::optional<std::vector<Record>>& kept, bool hasBuffer, Status tooSmall,
                 Read read, Serve serve) {
  if (kept && hasBuffer) {
    const Status served = serve(*kept);
    if (served != tooSmall) {
      kept.reset();
      return served;
    }
  }
  kept.reset();
  std::vector<Record> records;
  if (const Status status = read(records); status != kStatusOk) {
    return status;
  }
  const Status served = serve(records);
  if (served == tooSmall) {
    kept = std::move(records);
  }
  return served;
}

// The system's tick count in whole seconds, as a created row carries the moment it was made in
// its age field (the listing's ages are whole seconds too).
DWORD NowInSeconds(const WindowsApi& api) {
  return static_cast<DWORD>(api.tickCount64() / 1000);
}

// "dwForwardAge: The number of seconds since the route was added or modified in the network
// routing table" (MIB_IPFORWARDROW). A listed row younger than the time since Korvel made its
// route, by more than kAgeToleranceSeconds, was made after it: a replacement of another maker,
// however alike. The tolerance covers the truncation of both to whole seconds and the moment
// between the stamp and the creation. An age of 0 says nothing: a system that keeps no ages
// lists 0 throughout, and Korvel's own route must stay deletable there.
constexpr DWORD kAgeToleranceSeconds = 3;

bool IsYoungerThanCreation(const WindowsApi& api, const ForwardRow& created,
                           const ForwardRow& listed) {
  if (listed.dwForwardAge == 0) {
    return false;
  }
  const DWORD sinceCreation = NowInSeconds(api) - created.dwForwardAge;
  return sinceCreation > kAgeToleranceSeconds &&
         listed.dwForwardAge < sinceCreation - kAgeToleranceSeconds;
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

// The order flag is always FALSE at the platform: rows come in its own order.
Status WindowsIpHelper::GetIpForwardTable(ForwardTable* table, uint32_t* size, bool) {
  if (size == nullptr) {
    return kErrorInvalidParameter;
  }
  return ServeOnce<ForwardRow>(
      keptRows_, table != nullptr, kErrorInsufficientBuffer,
      [&](std::vector<ForwardRow>& rows) { return ReadForwardRows(api_, rows); },
      [&](const std::vector<ForwardRow>& rows) { return ServeForwardTable(rows, table, size); });
}

Status WindowsIpHelper::CreateIpForwardEntry(const ForwardRow& row) {
  MIB_IPFORWARDROW mib = MibFromForwardRow(row);
  return api_.createIpForwardEntry(&mib);
}

// An on-link route is listed as a direct row through an address of its interface. Its documented
// form names no next hop ("Otherwise, this member should be an IPv4 address of 0.0.0.0",
// dwForwardNextHop,
// https://learn.microsoft.com/en-us/windows/win32/api/ipmib/ns-ipmib-mib_ipforwardrow): that
// form is tried first, and the row as listed only when Windows finds no route by it (1168). Both
// name the same route: Windows keeps one on-link route per destination, mask and interface.
Status WindowsIpHelper::DeleteIpForwardEntry(const ForwardRow& row) {
  MIB_IPFORWARDROW mib = MibFromForwardRow(row);
  if (mib.dwForwardType == MIB_IPROUTE_TYPE_DIRECT && mib.dwForwardNextHop != 0) {
    MIB_IPFORWARDROW documented = mib;
    documented.dwForwardNextHop = 0;
    const Status status = api_.deleteIpForwardEntry(&documented);
    if (status != ERROR_NOT_FOUND) {
      return status;
    }
  }
  return api_.deleteIpForwardEntry(&mib);
}

bool WindowsIpHelper::IsMainTableRow(const ForwardRow&) const {
  return true;
}

void WindowsIpHelper::IdentifyCreatedRoute(ForwardRow* row) const {
  if (row == nullptr) {
    return;
  }
  row->key = RouteKey{};
  if (row->dwForwardNextHop == 0) {
    row->dwForwardType = kForwardTypeDirect;
  }
  row->dwForwardAge = NowInSeconds(api_);
}

// The table lists a route's age, which grows: it tells routes apart only by when they were made
// (IsYoungerThanCreation). Destination, mask,
// next hop and interface do (Windows holds one route of each: a second is refused as already
// there), type and protocol say it is still the one created, and the metric, which Windows lists
// as the route's own plus its interface's, that it was not replaced by another of the same
// place. An on-link route (created without a next hop) is listed through an address of its
// interface, which one being Windows' choice; being direct, it is the only on-link route to its
// destination on that interface, so any next hop a direct row shows is its.
bool WindowsIpHelper::IsSameRoute(const ForwardRow& created, const ForwardRow& listed) const {
  if (IsYoungerThanCreation(api_, created, listed)) {
    return false;
  }
  const bool onLink = created.dwForwardType == kForwardTypeDirect && created.dwForwardNextHop == 0;
  return created.dwForwardDest == listed.dwForwardDest &&
         created.dwForwardMask == listed.dwForwardMask &&
         (onLink || created.dwForwardNextHop == listed.dwForwardNextHop) &&
         created.dwForwardIfIndex == listed.dwForwardIfIndex &&
         created.dwForwardType == listed.dwForwardType &&
         created.dwForwardProto == listed.dwForwardProto &&
         created.dwForwardMetric1 == listed.dwForwardMetric1;
}

Status WindowsIpHelper::GetAdaptersInfo(AdapterInfo* adapters, uint32_t* size) {
  if (size == nullptr) {
    return kErrorInvalidParameter;
  }
  return ServeOnce<AdapterRecord>(
      keptAdapters_, adapters != nullptr, kErrorBufferOverflow,
      [&](std::vector<AdapterRecord>& records) { return ReadAdapterRecords(api_, records); },
      [&](const std::vector<AdapterRecord>& records) {
        return ServeAdapters(records, adapters, size);
      });
}

Status WindowsIpHelper::ConvertInterfaceIndexToLuid(uint32_t interfaceIndex, uint64_t* luid) {
  return api_.convertInterfaceIndexToLuid(interfaceIndex, luid);
}

Status WindowsIpHelper::GetInterfaceMetricParameter(uint64_t luid, uint32_t* metric) {
  if (metric == nullptr) {
    return kErrorInvalidParameter;
  }
  // The network store's entry point is not published; where it fails, the documented
  // GetIpInterfaceEntry reads the same metric.
  DWORD read = *metric;
  Status status = api_.getInterfaceMetric(luid, &read);
  if (status != NO_ERROR) {
    read = *metric;
    status = api_.getIpInterfaceEntryMetric(luid, &read);
  }
  *metric = read;
  return status;
}

void WindowsIpHelper::EnumerateLinkSpeeds(
    const std::function<void(const LinkSpeedInstance&)>& onInstance) {
  EnumerateWmiLinkSpeeds(onInstance);
}

}  // namespace korvel
