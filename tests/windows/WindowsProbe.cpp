// Prints what the Windows layer's real read calls answer, one fact per line, so that the
// namespace test can hold them against ip:
//   version <product version of this program's own resource>
//   route <dest> <mask> <next hop> <interface index> <metric1> <type> <proto>
//   address <interface index> <address> <mask> <gateway> <description>
//   luid <interface index> <status> <0 when the LUID is zero, else 1>
//   metric <interface index> <status> <metric>
// Arguments: interface indexes whose LUID and metric to ask for.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "adapters/AdapterList.h"
#include "app/ProductVersion.h"
#include "platform/TwoCallRead.h"
#include "platform/windows/WindowsIpHelper.h"
#include "platform/windows/WindowsProgramImage.h"
#include "routing/Ipv4Text.h"
#include "routing/RoutePrimitives.h"

namespace {

using namespace korvel;

std::string Dotted(uint32_t address) {
  std::string text;
  AppendDotted(text, address);
  return text;
}

void PrintRoutes(IpHelper& platform) {
  PlatformBuffer buffer = ReadForwardTable(platform);
  if (!buffer) {
    std::printf("route-read-failed\n");
    return;
  }
  const ForwardTable* table = buffer.As<ForwardTable>();
  for (uint32_t i = 0; i < table->dwNumEntries; ++i) {
    const ForwardRow& row = table->Rows()[i];
    std::printf("route %s %s %s %u %u %u %u\n", Dotted(row.dwForwardDest).c_str(),
                Dotted(row.dwForwardMask).c_str(), Dotted(row.dwForwardNextHop).c_str(),
                row.dwForwardIfIndex, row.dwForwardMetric1, row.dwForwardType, row.dwForwardProto);
  }
}

void PrintAddresses(AdapterList& adapters) {
  adapters.BuildAdapterList();
  for (const TAdapterData_Tag& record : adapters.records) {
    std::printf("address %u %s %s %s %s\n", record.index, record.ipAddress.c_str(),
                record.ipMask.c_str(), record.gateway.empty() ? "-" : record.gateway.c_str(),
                record.description.c_str());
  }
}

void PrintInterface(IpHelper& platform, uint32_t index) {
  uint64_t luid = 0;
  const Status luidStatus = platform.ConvertInterfaceIndexToLuid(index, &luid);
  std::printf("luid %u %u %d\n", index, luidStatus, luid != 0 ? 1 : 0);
  uint32_t metric = 0;
  const Status metricStatus = GetInterfaceMetric(platform, index, metric);
  std::printf("metric %u %u %u\n", index, metricStatus, metric);
}

}  // namespace

int main(int argc, char** argv) {
  WindowsIpHelper platform;
  if (platform.SocketStartup() != kStatusOk) {
    std::printf("sockets-failed\n");
    return 1;
  }
  WindowsProgramImage image;
  std::printf("version %s\n", GetProductVersion(&image).c_str());
  PrintRoutes(platform);
  AdapterList adapters(platform);
  PrintAddresses(adapters);
  for (int i = 1; i < argc; ++i) {
    PrintInterface(platform, static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)));
  }
  return 0;
}
