#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/BufferProtocol.h"
#include "platform/ForwardTableBlock.h"
#include "platform/ForwardTableSnapshot.h"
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

  // One dump of the kernel's table serves both calls of a read (see ForwardTableSnapshot).
  Status GetIpForwardTable(ForwardTable* table, uint32_t* size, bool order) override;

  Status CreateIpForwardEntry(const ForwardRow& row) override;
  Status DeleteIpForwardEntry(const ForwardRow& row) override;
  // All of them found in one dump of the main table (DeleteRoutesAfterOneDump).
  void DeleteCreatedRoutes(std::span<const ForwardRow> created) override;

  // The main table (254), where `ip route` and Korvel create and delete routes by default.
  bool IsMainTableRow(const ForwardRow& row) const override;

  // A created route is listed as unicast in the main table with protocol static, scope universe
  // and one next hop; the kernel reports a priority of 0 as none.
  void IdentifyCreatedRoute(ForwardRow* row) const override;
  // Like the forwarding table: the sizing call's query is kept and serves the next call with a
  // buffer large enough for it, so that addresses coming and going between the two calls cannot
  // make the second one too small again.
  Status GetAdaptersInfo(AdapterInfo* adapters, uint32_t* size) override;

  // The LUID of a link is its interface index.
  Status ConvertInterfaceIndexToLuid(uint32_t interfaceIndex, uint64_t* luid) override;
  Status GetInterfaceMetricParameter(uint64_t luid, uint32_t* metric) override;

  void EnumerateLinkSpeeds(
      const std::function<void(const LinkSpeedInstance&)>& onInstance) override;

  // The C heap, except that a request for exactly the snapshot's size gets the snapshot's block,
  // already filled.
  void* Allocate(size_t bytes) override;
  void Free(void* block) override;

 private:
  Error DumpRows(ForwardTableBlock& rows);

  std::filesystem::path sysfsNet_;
  NetlinkSocket socket_;
  NetlinkConnection connection_{socket_};  // every service's one conversation with the kernel
  ForwardTableSnapshot snapshot_;
  size_t lastRowCount_ = 0;  // sizes the next dump's block, so it rarely has to grow
  std::optional<std::vector<AdapterRecord>> adapterSnapshot_;  // the last sizing call's adapters
};

}  // namespace korvel::linux_platform
