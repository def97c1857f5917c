#pragma once

#include "platform/IpHelper.h"

namespace korvel {

// The routing services of the network namespace the process runs in: rtnetlink for routes,
// links and addresses, /sys/class/net for link speeds.
class LinuxIpHelper : public IpHelper {
 public:
  Status SocketStartup() override;
  Status GetIpForwardTable(ForwardTable* table, uint32_t* size, bool order) override;
  Status CreateIpForwardEntry(const ForwardRow& row) override;
  Status DeleteIpForwardEntry(const ForwardRow& row) override;
  Status GetAdaptersInfo(AdapterInfo* adapters, uint32_t* size) override;
  Status ConvertInterfaceIndexToLuid(uint32_t interfaceIndex, uint64_t* luid) override;
  Status GetInterfaceMetricParameter(uint64_t luid, uint32_t* metric) override;
  void EnumerateLinkSpeeds(
      const std::function<void(const LinkSpeedInstance&)>& onInstance) override;
};

}  // namespace korvel
