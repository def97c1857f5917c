// "List" through the Windows layer against one bare two-call read of GetIpForwardTable, run after
// run in alternation, so that load from elsewhere hits both alike. Prints each run's seconds and
// the ratio, then the median ratio.
//   korvel_bench_windows_listing.exe [runs]
#include <winsock2.h>

#include <iphlpapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/windows/WindowsIpHelper.h"
#include "routing/LogLines.h"
#include "routing/RouteListing.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// What any program must do to see the table once: a sizing call and a filling call.
DWORD BareRead() {
  ULONG size = 0;
  if (GetIpForwardTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER) {
    return 0;
  }
  auto* table = static_cast<MIB_IPFORWARDTABLE*>(std::malloc(size));
  DWORD rows = 0;
  if (table != nullptr && GetIpForwardTable(table, &size, FALSE) == NO_ERROR) {
    rows = table->dwNumEntries;
  }
  std::free(table);
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  korvel::WindowsIpHelper platform;
  if (platform.SocketStartup() != korvel::kStatusOk) {
    std::fputs("Windows Sockets did not start\n", stderr);
    return 1;
  }
  std::vector<double> ratios;
  for (int run = 1; run <= runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    const DWORD rows = BareRead();
    const double bare = Seconds(start);
    start = std::chrono::steady_clock::now();
    const korvel::LogLines lines = korvel::ListForwardTable(platform);
    const double list = Seconds(start);
    ratios.push_back(list / bare);
    std::printf("run %d: bare two-call read %.3f s (%lu rows), List %.3f s (%zu lines), %.2f x\n",
                run, bare, static_cast<unsigned long>(rows), list, lines.size(), list / bare);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("median List / bare read: %.2f x\n", ratios[ratios.size() / 2]);
  return 0;
}
