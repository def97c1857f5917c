#include "platform/linux/LinuxIpHelper.h"

#include <limits>

#include "platform/BufferProtocol.h"
#include "platform/MemoryAdvice.h"
#include "platform/linux/AdapterQuery.h"
#include "platform/linux/InterfaceMetric.h"
#include "platform/linux/LinuxStatus.h"
#include "platform/linux/NetlinkSocket.h"
#include "platform/linux/RouteChange.h"
#include "platform/linux/RouteDump.h"
#include "platform/linux/SysfsLinkSpeeds.h"

namespace korvel {

namespace {

bool Fits(const ForwardTable* table, uint32_t size, const std::vector<ForwardRow>& rows) {
  return table != nullptr && size >= ForwardTableBytes(rows.size());
}

}  // namespace

LinuxIpHelper::LinuxIpHelper(std::filesystem::path sysfsNet) : sysfsNet_(std::move(sysfsNet)) {}

Status LinuxIpHelper::SocketStartup() {
  return WithoutExceptions([] {
    NetlinkSocket socket;
    return socket.Open();
  });
}

Status LinuxIpHelper::GetIpForwardTable(ForwardTable* table, uint32_t* size, bool) {
  if (size == nullptr) {
    return kErrorInvalidParameter;
  }
  Status status = WithoutExceptions([&] {
    if (snapshot_ && Fits(table, *size, *snapshot_)) {
      std::vector<ForwardRow> rows = std::move(*snapshot_);
      snapshot_.reset();
      return ServeForwardTable(rows, table, size);
    }
    snapshot_.reset();
    std::vector<ForwardRow> rows;
    if (Status dumped = DumpRows(rows); dumped != kStatusOk) {
      return dumped;
    }
    Status served = ServeForwardTable(rows, table, size);
    if (served == kErrorInsufficientBuffer) {
      snapshot_ = std::move(rows);
    }
    return served;
  });
  if (status != kStatusOk && status != kErrorInsufficientBuffer) {
    snapshot_.reset();
  }
  return status;
}

// Growing a vector of a million rows copies it again and again and touches fresh pages each
// time, which costs more than the dump itself; tables change little between two listings.
Status LinuxIpHelper::DumpRows(std::vector<ForwardRow>& rows) {
  rows.reserve(lastRowCount_ + lastRowCount_ / 8 + 64);
  PreferLargePages(rows.data(), rows.capacity() * sizeof(ForwardRow));
  Status status = DumpForwardRows(rows);
  lastRowCount_ = rows.size();
  return status;
}

Status LinuxIpHelper::CreateIpForwardEntry(const ForwardRow& row) {
  return WithoutExceptions([&] { return CreateRoute(row); });
}

Status LinuxIpHelper::DeleteIpForwardEntry(const ForwardRow& row) {
  return WithoutExceptions([&] { return DeleteRoute(row); });
}

Status LinuxIpHelper::GetAdaptersInfo(AdapterInfo* adapters, uint32_t* size) {
  if (size == nullptr) {
    return kErrorInvalidParameter;
  }
  return WithoutExceptions([&] {
    std::vector<AdapterRecord> records;
    if (Status status = QueryAdapters(sysfsNet_, records); status != kStatusOk) {
      return status;
    }
    return ServeAdapters(records, adapters, size);
  });
}

Status LinuxIpHelper::ConvertInterfaceIndexToLuid(uint32_t interfaceIndex, uint64_t* luid) {
  if (luid == nullptr) {
    return kErrorInvalidParameter;
  }
  return WithoutExceptions([&] {
    Status status = CheckInterfaceIndex(interfaceIndex);
    if (status == kStatusOk) {
      *luid = interfaceIndex;
    }
    return status;
  });
}

Status LinuxIpHelper::GetInterfaceMetricParameter(uint64_t luid, uint32_t* metric) {
  if (metric == nullptr) {
    return kErrorInvalidParameter;
  }
  if (luid == 0 || luid > std::numeric_limits<uint32_t>::max()) {
    return kErrorNotFound;
  }
  return WithoutExceptions(
      [&] { return ReadInterfaceMetric(static_cast<uint32_t>(luid), metric); });
}

void LinuxIpHelper::EnumerateLinkSpeeds(
    const std::function<void(const LinkSpeedInstance&)>& onInstance) {
  (void)WithoutExceptions([&] {
    EnumerateSysfsLinkSpeeds(sysfsNet_, onInstance);
    return kStatusOk;
  });
}

}  // namespace korvel
