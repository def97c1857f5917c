#pragma once

#include "platform/IpHelper.h"

namespace korvel {

// The routing services over IP Helper (iphlpapi.dll), the network store (nsi.dll) and the
// management instrumentation service. Each platform table is read afresh on every call and laid
// out in the seam's records; nothing is cached between calls.
class WindowsIpHelper : public IpHelper {
 public:
  WindowsIpHelper() = default;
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
  // row this layer lists.
  void IdentifyCreatedRoute(ForwardRow* row) const override;
  bool IsSameRoute(const ForwardRow& created, const ForwardRow& listed) const override;
  Status GetAdaptersInfo(AdapterInfo* adapters, uint32_t* size) override;
  Status ConvertInterfaceIndexToLuid(uint32_t interfaceIndex, uint64_t* luid) override;
  Status GetInterfaceMetricParameter(uint64_t luid, uint32_t* metric) override;
  void EnumerateLinkSpeeds(
      const std::function<void(const LinkSpeedInstance&)>& onInstance) override;

 private:
  bool socketsStarted_ = false;
};

}  // namespace korvel
