#include "platform/linux/LinuxIpHelper.h"

namespace korvel {

// Not yet wired to the kernel.
Status LinuxIpHelper::SocketStartup() {
  return kErrorNotFound;
}
Status LinuxIpHelper::GetIpForwardTable(ForwardTable*, uint32_t*, bool) {
  return kErrorNotFound;
}
Status LinuxIpHelper::CreateIpForwardEntry(const ForwardRow&) {
  return kErrorNotFound;
}
Status LinuxIpHelper::DeleteIpForwardEntry(const ForwardRow&) {
  return kErrorNotFound;
}
Status LinuxIpHelper::GetAdaptersInfo(AdapterInfo*, uint32_t*) {
  return kErrorNotFound;
}
Status LinuxIpHelper::ConvertInterfaceIndexToLuid(uint32_t, uint64_t*) {
  return kErrorNotFound;
}
Status LinuxIpHelper::GetInterfaceMetricParameter(uint64_t, uint32_t*) {
  return kErrorNotFound;
}
void LinuxIpHelper::EnumerateLinkSpeeds(const std::function<void(const LinkSpeedInstance&)>&) {}

}  // namespace korvel
