#pragma once

#include <optional>
#include <vector>

#include "platform/BufferProtocol.h"
#include "platform/IpHelper.h"

namespace korvel {

// The calls at the platform's edge (platform/windows/WindowsApi.h), declared here without the
// system's headers, which have to come in their own order.
struct WindowsApi;
const WindowsApi& SystemWindowsApi();

// The routing services over IP Helper (iphlpapi.dll), the network store (nsi.dll) and the
// management instrumentation service, all reached through one table of calls (the system's own
// unless a test gives another). Each table request reads the platform once and lays the rows out
// in the seam's records: the sizing call reads and keeps them, and the filling call that follows
// with a large-enough buffer is served from what was kept, as the Linux layer does.
class WindowsIpHelper : public IpHelper {
 public:
  explicit WindowsIpHelper(const WindowsApi& api = SystemWindowsApi()) : api_(api) {}
  WindowsIpHelper(const WindowsIpHelper&) = delete;
  WindowsIpHelper& operator=(const WindowsIpHelper&) = delete;
  // Shuts Windows Sockets down again if SocketStartup started them.
  ~WindowsIpHelper() override;

  // Windows Sockets version 1.1, and nothing else.
  Status SocketStartup() override;
  Status GetIpForwardTable(ForwardTable* table, uint32_t* size, bool order) override;
  Status CreateIpForwardEntry(const ForwardRow& row) override;
  Status DeleteIpForwardEntry(const ForwardRow& row) override;
  // Windows changes one table only, the one it lists.
  bool IsMainTableRow(const ForwardRow& row) const override;
  // The platform row's own fields identify a Windows route: the key stays all zero, as in every
  // row this layer lists. A route created without a next hop is on-link, and Windows lists it as
  // a direct route (type 3) through an address of its interface: its type becomes 3 and its next
  // hop stays 0, which stands for whatever address the listing shows. Its age field holds the
  // moment it is made (the tick count in seconds), for IsSameRoute to tell a younger look-alike.
  void IdentifyCreatedRoute(ForwardRow* row) const override;
  bool IsSameRoute(const ForwardRow& created, const ForwardRow& listed) const override;
  Status GetAdaptersInfo(AdapterInfo* adapters, uint32_t* size) override;
  Status ConvertInterfaceIndexToLuid(uint32_t interfaceIndex, uint64_t* luid) override;
  Status GetInterfaceMetricParameter(uint64_t luid, uint32_t* metric) override;
  void EnumerateLinkSpeeds(
      const std::function<void(const LinkSpeedInstance&)>& onInstance) override;

 private:
  const WindowsApi& api_;
  bool socketsStarted_ = false;
  // Rows read by a sizing call, waiting for the filling call; no value: nothing waiting.
  std::optional<std::vector<ForwardRow>> keptRows_;
  std::optional<std::vector<AdapterRecord>> keptAdapters_;
};

}  // namespace korvel
