/*
 * Implements the routing services on Linux by passing each call to the netlink and sysfs helpers
 * and turning their errno outcomes into platform statuses. Both listings keep what a sizing call
 * read, so that the filling call can be answered without asking the kernel again. For routes this
 * also involves the heap: Allocate may hand out the block that is already filled, and Free must
 * tell the snapshot when a block goes. These calls share the object's connection and snapshots, so
 * the state one call leaves affects the next.
 */
#include "platform/linux/LinuxIpHelper.h"

#include <linux/rtnetlink.h>

#include <limits>

#include "platform/BufferProtocol.h"
#include "platform/linux/link/AdapterQuery.h"
#include "platform/linux/link/InterfaceMetric.h"
#include "platform/linux/netlink/NetlinkSocket.h"
#include "platform/linux/route/LinuxRouteKey.h"
#include "platform/linux/route/RouteChange.h"
#include "platform/linux/route/RouteDeleteBatch.h"
#include "platform/linux/route/RouteDump.h"
#include "platform/linux/route/RouteRowMapping.h"
#include "platform/linux/sysfs/SysfsLinkSpeeds.h"

namespace korvel::linux_platform {

namespace {

// Every service answers through here: the layer's errno outcome becomes the platform status, and
// the buffer protocol's own codes (which are statuses already) pass unchanged.
template <class Body>
Status Serve(Body&& body) {
  return StatusOf(WithoutExceptions(std::forward<Body>(body)));
}

}  // namespace

LinuxIpHelper::LinuxIpHelper(std::filesystem::path sysfsNet) : sysfsNet_(std::move(sysfsNet)) {}

Status LinuxIpHelper::SocketStartup() {
  return Serve([&] { return socket_.Open(); });
}

Status LinuxIpHelper::GetIpForwardTable(ForwardTable* table, uint32_t* size, bool) {
  // Checked here because the snapshot reads *size without a test of its own.
  if (size == nullptr) {
    return kErrorInvalidParameter;
  }
  // The inner Serve converts the dump's errno outcome; the snapshot's own answer is already a
  // status and must not be converted again.
  return snapshot_.Serve(
      table, size, [&](ForwardTableBlock& rows) { return Serve([&] { return DumpRows(rows); }); });
}

// Growing a block of a million rows moves it again and again; tables change little between two
// listings, so the last one's size is a good first guess.
Error LinuxIpHelper::DumpRows(ForwardTableBlock& rows) {
  // After a listing of 1,000 rows this reserves 1000 + 125 + 64 = 1,189, so moderate growth does
  // not move the block.
  rows.Reserve(lastRowCount_ + lastRowCount_ / 8 + 64);
  Error error = DumpForwardRows(connection_, rows);
  lastRowCount_ = rows.size();
  return error;
}

void* LinuxIpHelper::Allocate(size_t bytes) {
  if (void* filled = snapshot_.HandOver(bytes)) {
    return filled;
  }
  return IpHelper::Allocate(bytes);
}

// The handed-over block came from the same C heap as every other buffer.
void LinuxIpHelper::Free(void* block) {
  // Has to happen before the block is freed: the heap may give the same address out again, and the
  // snapshot would then take an unfilled buffer for the filled one.
  snapshot_.Forget(block);
  IpHelper::Free(block);
}

Status LinuxIpHelper::CreateIpForwardEntry(const ForwardRow& row) {
  return Serve([&] { return CreateRoute(connection_, row); });
}

Status LinuxIpHelper::DeleteIpForwardEntry(const ForwardRow& row) {
  return Serve([&] { return DeleteRoute(connection_, row); });
}

// The outcome is dropped, as the interface offers no way to report it.
void LinuxIpHelper::DeleteCreatedRoutes(std::span<const ForwardRow> created) {
  (void)Serve([&] { return DeleteRoutesAfterOneDump(connection_, created); });
}

bool LinuxIpHelper::IsMainTableRow(const ForwardRow& row) const {
  return DecodeRouteKey(row.key).table == RT_TABLE_MAIN;
}

void LinuxIpHelper::IdentifyCreatedRoute(ForwardRow* row) const {
  LinuxRouteKey key;
  key.table = RT_TABLE_MAIN;
  key.prefixLength = PrefixLengthFromMask(row->dwForwardMask).value_or(0);
  key.scope = RT_SCOPE_UNIVERSE;
  key.type = RTN_UNICAST;
  key.protocol = RTPROT_STATIC;
  // A metric of 0 is recorded as no priority at all. dwForwardMetric1 itself stays as the caller
  // set it, unlike the other metrics.
  key.hasPriority = row->dwForwardMetric1 != 0;
  key.nextHopCount = 1;
  row->key = EncodeRouteKey(key);
  row->dwForwardPolicy = 0;
  row->dwForwardType = ForwardTypeOf(RTN_UNICAST, row->dwForwardNextHop != 0);
  row->dwForwardProto = ForwardProtoOf(RTPROT_STATIC);
  row->dwForwardAge = 0;
  row->dwForwardNextHopAS = 0;
  row->dwForwardMetric2 = row->dwForwardMetric3 = row->dwForwardMetric4 = row->dwForwardMetric5 =
      kUnusedMetric;
}

Status LinuxIpHelper::GetAdaptersInfo(AdapterInfo* adapters, uint32_t* size) {
  if (size == nullptr) {
    return kErrorInvalidParameter;
  }
  // A kept list serves one successful filling call and is then dropped. If the buffer is still too
  // small, the adapters are queried again and the size is worked out afresh.
  if (adapterSnapshot_ && adapters != nullptr) {
    Status served = ServeAdapters(*adapterSnapshot_, adapters, size);
    if (served != kErrorBufferOverflow) {
      adapterSnapshot_.reset();
      return served;
    }
  }
  adapterSnapshot_.reset();
  // Carried outside the lambda because Serve would treat a protocol code as an errno: 111 would
  // come out as 0x2000006F, and the caller would not know to ask again.
  Status served = kStatusOk;
  Status status = Serve([&] {
    std::vector<AdapterRecord> records;
    if (Error error = QueryAdapters(connection_, sysfsNet_, records); error != kOk) {
      return error;
    }
    served = ServeAdapters(records, adapters, size);
    if (served == kErrorBufferOverflow) {
      adapterSnapshot_ = std::move(records);
    }
    return kOk;
  });
  return status == kStatusOk ? served : status;
}

Status LinuxIpHelper::ConvertInterfaceIndexToLuid(uint32_t interfaceIndex, uint64_t* luid) {
  if (luid == nullptr) {
    return kErrorInvalidParameter;
  }
  return Serve([&] {
    // The index itself serves as the identity, once the kernel confirms that the interface exists;
    // on failure *luid is left untouched.
    Error error = CheckInterfaceIndex(connection_, interfaceIndex);
    if (error == kOk) {
      *luid = interfaceIndex;
    }
    return error;
  });
}

Status LinuxIpHelper::GetInterfaceMetricParameter(uint64_t luid, uint32_t* metric) {
  if (metric == nullptr) {
    return kErrorInvalidParameter;
  }
  // Without the upper limit the cast below would cut 0x100000002 down to 2 and answer for another
  // interface.
  if (luid == 0 || luid > std::numeric_limits<uint32_t>::max()) {
    return kErrorNotFound;
  }
  return Serve(
      [&] { return ReadInterfaceMetric(connection_, static_cast<uint32_t>(luid), metric); });
}

void LinuxIpHelper::EnumerateLinkSpeeds(
    const std::function<void(const LinkSpeedInstance&)>& onInstance) {
  (void)WithoutExceptions([&] {
    // An exception, even one from onInstance, ends the enumeration here without reaching the
    // caller.
    EnumerateSysfsLinkSpeeds(sysfsNet_, onInstance);
    return kOk;
  });
}

}  // namespace korvel::linux_platform
