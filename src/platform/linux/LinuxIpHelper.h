#pragma once

#include <filesystem>

#include "platform/ForwardTableBlock.h"
#include "platform/IpHelper.h"
#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/NetlinkConnection.h"
#include "platform/linux/netlink/NetlinkSocket.h"

namespace korvel::linux_platform {

// The routing services of the network namespace the calling thread runs in when first used:
// rtnetlink for routes, links and addresses over one socket, /sys/class/net for link speeds.
class LinuxIpHelper : public IpHelper {
 public:
  // sysfsNet: where sysfs lists the links; tests point it elsewhere.
  explicit LinuxIpHelper(std::filesystem::path sysfsNet = "/sys/class/net");

  Status SocketStartup() override;

  // The sizing call (no buffer, or one too small) dumps the kernel's table once and keeps that
  // snapshot; the next call with a buffer large enough for it is served from it, so one listing
  // reads the kernel once and stays consistent while the table churns between the two calls.
  // A call with a large-enough buffer and no snapshot waiting dumps afresh. Every caller starts a
  // read with a sizing call, which replaces any snapshot left by a read that was given up.
  // The snapshot is parsed straight into a block laid out as the caller's buffer; when the caller
  // then asks Allocate for exactly its size, it gets that block, already filled, and the second
  // call has nothing left to copy.
  Status GetIpForwardTable(ForwardTable* table, uint32_t* size, bool order) override;

  Status CreateIpForwardEntry(const ForwardRow& row) override;
  Status DeleteIpForwardEntry(const ForwardRow& row) override;

  // The main table (254), where `ip route` and Korvel create and delete routes by default.
  bool IsMainTableRow(const ForwardRow& row) const override;

  // A created route is listed as unicast in the main table with protocol static, scope universe
  // and one next hop; the kernel reports a priority of 0 as none.
  void IdentifyCreatedRoute(ForwardRow* row) const override;
  Status GetAdaptersInfo(AdapterInfo* adapters, uint32_t* size) override;

  // The LUID of a link is its interface index.
  Status ConvertInterfaceIndexToLuid(uint32_t interfaceIndex, uint64_t* luid) override;
  Status GetInterfaceMetricParameter(uint64_t luid, uint32_t* metric) override;

  void EnumerateLinkSpeeds(
      const std::function<void(const LinkSpeedInstance&)>& onInstance) override;

  void* Allocate(size_t bytes) override;
  void Free(void* block) override;

 private:
  Error DumpRows(ForwardTableBlock& rows);

  std::filesystem::path sysfsNet_;
  NetlinkSocket socket_;
  NetlinkConnection connection_{socket_};  // every service's one conversation with the kernel
  ForwardTableBlock snapshot_;             // no block: no snapshot waiting
  const void* handedOver_ = nullptr;       // the snapshot's block, now the caller's buffer
  size_t lastRowCount_ = 0;                // sizes the next dump's block, so it rarely has to grow
};

}  // namespace korvel::linux_platform
